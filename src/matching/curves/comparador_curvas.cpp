// The ridge walk of the second stage: pairs become seeds, each seed is
// walked forwards and backwards along both templates' curves, and the
// neighbouring curves met on the way are linked and become new seeds.
#include "matching/curves/comparador_curvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "features/template/point_link_ops.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// Seeds on curves this short are dropped.
constexpr int kPontosSementeMinimos = 12;
// Curves this short have no usable tangent or neighbour.
constexpr int kPontosCurvaCurta = 10;
// Tangents span this many points.
constexpr int kPassoTangente = 5;
// Links carried by this many points or fewer are pruned.
constexpr int kLigacoesRaras = 5;
// A drift check every this many steps; beyond this squared drift it is large.
constexpr int kPassosDeriva = 10;
// The test is on dx*dx + dy*dy, so a drift of (3, 1) squares to exactly 10 and still counts as
// small, while (3, 2) squares to 13 and counts as large.
constexpr int kDerivaGrande2 = 10;
// Neighbour distances agree within this many pixels.
constexpr double kToleranciaDistancia = 1.5;
// A neighbour within this many points of an end stops the walk (side B) or
// is not considered (side A, kMargemLadoA).
constexpr int kMargemParada = 6;
// Only side A's neighbours are filtered by this margin before linking; both sides use
// kMargemParada for the stop decision.
constexpr int kMargemLadoA = 5;
// A seed is queued after the same neighbour pair held for more steps than
// this; a queued seed within kProximidadeSemente points on both curves is
// the same seed.
constexpr int kPassosParaSemente = 1;
// Example: with a seed queued at points 20 and 30, a new seed on the same two curves at 24 and 26
// is the same seed, but one at 25 and 30 is not.
constexpr int kProximidadeSemente = 4;

// Euclidean distance in pixels, used only to compare how far each template's point lies from its
// own neighbour.
double distancia(const CurvePoint& a, const CurvePoint& b) {
  return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace

// A null curve array or a negative count leaves zero curves on that side, so curva() resolves no
// id there; the seed queue is sized to its full capacity up front and reversedA_ keeps one flag
// per curve of A.
ComparadorCurvas::ComparadorCurvas(const RdTemplate& a, const RdTemplate& b,
                                   TemplateCurve* curvasA, TemplateCurve* curvasB)
    : a_(a),
      b_(b),
      curvasA_(curvasA),
      curvasB_(curvasB),
      numeroA_(curvasA != nullptr ? std::max(a.curveCount, 0) : 0),
      numeroB_(curvasB != nullptr ? std::max(b.curveCount, 0) : 0),
      reversedA_(static_cast<size_t>(numeroA_), 0),
      fila_(kSementesMaximas) {
  intervalosA_.reserve(kIntervalosMaximos);
  intervalosB_.reserve(kIntervalosMaximos);
}

// The flags are toggled with XOR, so a curve reversed an even number of times has flag 0 and is
// left alone, while one reversed an odd number of times is reversed once more to restore its
// sides.
ComparadorCurvas::~ComparadorCurvas() {
  for (int32_t c = 0; c < numeroA_; ++c) {
    if (reversedA_[static_cast<size_t>(c)] != 0) curvasA_[c].reverse();
  }
}

// Integer division truncates toward zero: 130 agreeing and 30 disagreeing give 100 / 40 = 2, and
// one split into two then brings the bonus to 0; a difference of -50 gives -1.
int32_t ComparadorCurvas::bonus(const RegistroCandidato& r) {
  return (r.distanciasConcordantes - r.distanciasDiscordantes) / 40 - 2 * r.divisoesEmDuas -
         5 * r.divisoesEmTres - 8 * r.divisoesOutras;
}

// Ids are 1-based, so id 3 is element 2; id 0, a negative id or one past the count yields nullptr,
// which every caller checks.
TemplateCurve* ComparadorCurvas::curva(bool deA, int32_t id) const {
  const int32_t numero = deA ? numeroA_ : numeroB_;
  if (id < 1 || id > numero) return nullptr;
  return (deA ? curvasA_ : curvasB_) + (id - 1);
}

// Each round of the loop lets processaPar consume pairs until one is usable, so a record may stand
// for a pair far into the list; the loop ends after kRegistros records or when the pairs run out.
void ComparadorCurvas::compara(ResultadoSegundoEstagio& saida, const int32_t* paresA,
                               const int32_t* paresB, int32_t n) {
  paresA_ = paresA;
  paresB_ = paresB;
  numeroPares_ = paresA != nullptr && paresB != nullptr ? std::max(n, 0) : 0;
  proximoPar_ = 0;
  resultado_ = ResultadoSegundoEstagio();
  int registros = 0;
  while (proximoPar_ < numeroPares_ && registros < ResultadoSegundoEstagio::kRegistros) {
    processaPar();
    resultado_.registros[registros++] = contadores_;
  }
  resultado_.numeroRegistros = registros / 2;
  saida = resultado_;
}

// All per-pair state is cleared first, including the cross-template links of every curve in both
// templates, so one pair's links and counters do not carry into the next.
bool ComparadorCurvas::processaPar() {
  contadores_ = RegistroCandidato();
  ligadosA_ = ligadosB_ = 0;
  sementes_ = cursor_ = 0;
  intervalosA_.clear();
  intervalosB_.clear();
  for (int32_t c = 0; c < numeroA_; ++c) curvasA_[c].resetLinks();
  for (int32_t c = 0; c < numeroB_; ++c) curvasB_[c].resetLinks();
  while (proximoPar_ < numeroPares_) {
    const int32_t ia = paresA_[proximoPar_], ib = paresB_[proximoPar_];
    ++proximoPar_;
    // proximoPar_ has already advanced, so a pair with an index outside either template is
    // consumed and skipped, not retried.
    if (ia < 0 || ia >= a_.minutiaCount || ib < 0 || ib >= b_.minutiaCount) continue;
    const Minutia& ma = a_.minutiae[ia];
    const Minutia& mb = b_.minutiae[ib];
    // A curveIndex of 0 marks a minutia that the painting found on no curve end, so there is
    // nowhere to start walking.
    if (ma.curveIndex <= 0 || mb.curveIndex <= 0) continue;
    enfileira({ma.curveIndex, ma.curvePoint, mb.curveIndex, mb.curvePoint});
    Semente s;
    while (proximaSemente(s)) expandeSemente(s);
    calculaEstatisticas();
    return true;
  }
  return false;
}

bool ComparadorCurvas::enfileira(const Semente& s) {
  if (sementes_ >= kSementesMaximas) {
    ++sementesRecusadas_;
    return false;
  }
  fila_[sementes_++] = s;
  return true;
}

// Only the part not yet taken, from cursor_ to sementes_, is scanned; seeds already taken are kept
// out by the visited intervals in proximaSemente instead.
bool ComparadorCurvas::sementeNaFila(const Semente& s) const {
  for (int32_t k = cursor_; k < sementes_; ++k) {
    const Semente& f = fila_[k];
    if (f.curvaA == s.curvaA && f.curvaB == s.curvaB &&
        std::abs(f.pontoA - s.pontoA) <= kProximidadeSemente &&
        std::abs(f.pontoB - s.pontoB) <= kProximidadeSemente) {
      return true;
    }
  }
  return false;
}

bool ComparadorCurvas::dentroDe(const std::vector<IntervaloVisitado>& lista, int32_t curva,
                                int32_t ponto) {
  for (const IntervaloVisitado& v : lista) {
    if (v.curva == curva && v.primeiro <= ponto && ponto <= v.ultimo) return true;
  }
  return false;
}

// Seeds are taken first in, first out; each slot is reset to all -1 when taken, and a seed is
// dropped when a curve id does not resolve, either curve has 12 points or fewer, or its point lies
// inside a walked interval of its curve.
bool ComparadorCurvas::proximaSemente(Semente& s) {
  while (cursor_ < sementes_) {
    Semente& candidata = fila_[cursor_++];
    const Semente tomada = candidata;
    candidata = Semente();
    const TemplateCurve* ca = curva(true, tomada.curvaA);
    const TemplateCurve* cb = curva(false, tomada.curvaB);
    if (ca == nullptr || cb == nullptr || ca->used() <= kPontosSementeMinimos ||
        cb->used() <= kPontosSementeMinimos || dentroDe(intervalosA_, tomada.curvaA, tomada.pontoA) ||
        dentroDe(intervalosB_, tomada.curvaB, tomada.pontoB)) {
      continue;
    }
    s = tomada;
    return true;
  }
  return false;
}

// Widening takes the hull, so the gap between two walks also counts as visited: [10, 20] then [40,
// 50] on one curve becomes [10, 50], and a later seed at point 30 is rejected.
void ComparadorCurvas::acrescentaIntervalo(std::vector<IntervaloVisitado>& lista, int32_t curva,
                                           int32_t primeiro, int32_t ultimo) {
  for (IntervaloVisitado& v : lista) {
    if (v.curva == curva) {
      v.primeiro = std::min(v.primeiro, primeiro);
      v.ultimo = std::max(v.ultimo, ultimo);
      return;
    }
  }
  if (static_cast<int>(lista.size()) >= kIntervalosMaximos) {
    ++intervalosRecusados_;
    return;
  }
  lista.push_back({curva, primeiro, ultimo});
}

// The order matters: the direction test decides how B steps, the orientation test may reverse A's
// curve so that both seed curves meet their first side-A neighbours on the same side, and only
// then are both directions walked, rare links pruned and the walked spans recorded.
void ComparadorCurvas::expandeSemente(const Semente& s) {
  TemplateCurve* ca = curva(true, s.curvaA);
  TemplateCurve* cb = curva(false, s.curvaB);
  if (ca == nullptr || cb == nullptr) return;
  const int oposto = sentidoOposto(*ca, s.pontoA, *cb, s.pontoB);
  if (oposto == 2) return;
  if (oposto == 1) ++contadores_.sementesOpostas;
  const int orientacao = mesmaOrientacao(*ca, s.pontoA, *cb, s.pontoB);
  if (orientacao == 2) return;
  // 0 means the first side-A neighbours lie more than 90 degrees apart; reversing A's curve swaps
  // its sides, and the flag is toggled so the destructor can undo it.
  if (orientacao == 0) {
    ca->reverse();
    reversedA_[static_cast<size_t>(s.curvaA - 1)] ^= 1;
    ++contadores_.inversoesSentido;
  }
  const FimPercurso adiante = percorreCurvas(s, oposto, true);
  const FimPercurso atras = percorreCurvas(s, oposto, false);

  ca->pruneRareLinkIds(kLigacoesRaras);
  cb->pruneRareLinkIds(kLigacoesRaras);
  std::set<int> vizinhas;
  ca->collectNeighbourIds(vizinhas);
  for (int id : vizinhas) {
    if (TemplateCurve* v = curva(true, id)) v->pruneRareLinkIds(kLigacoesRaras);
  }
  cb->collectNeighbourIds(vizinhas);
  for (int id : vizinhas) {
    if (TemplateCurve* v = curva(false, id)) v->pruneRareLinkIds(kLigacoesRaras);
  }

  // Walking backwards, or on B against A, can leave either end lower, hence min and max before
  // recording.
  acrescentaIntervalo(intervalosA_, s.curvaA, std::min(adiante.pontoA, atras.pontoA),
                      std::max(adiante.pontoA, atras.pontoA));
  acrescentaIntervalo(intervalosB_, s.curvaB, std::min(adiante.pontoB, atras.pontoB),
                      std::max(adiante.pontoB, atras.pontoB));
}

// Each tangent points from k back to k-5 when k is at least 5, and otherwise forwards from k to
// k+5; when one point uses the backward form and the other the forward one, the tangents differ by
// a half turn, so the test on d is swapped.
int ComparadorCurvas::sentidoOposto(const TemplateCurve& ca, int i, const TemplateCurve& cb,
                                    int j) {
  const int na = ca.used(), nb = cb.used();
  if (na <= kPontosCurvaCurta || nb <= kPontosCurvaCurta || i < 0 || j < 0 || i >= na ||
      j >= nb) {
    return 2;
  }
  auto tangente = [](const TemplateCurve& c, int k) {
    return k >= kPassoTangente ? direcaoEntrePontos(c.points[k], c.points[k - kPassoTangente])
                               : direcaoEntrePontos(c.points[k], c.points[k + kPassoTangente]);
  };
  double d = std::fabs(tangente(ca, i) - tangente(cb, j));
  if (d > 180) d = 360 - d;
  const bool mesmoModo = (i >= kPassoTangente) == (j >= kPassoTangente);
  // Example: i = 3 and j = 8 use different forms, so d = 170 means the same way (0), while with
  // both at 8 it would mean opposite ways (1).
  return mesmoModo ? (d > 90 ? 1 : 0) : (d < 90 ? 1 : 0);
}

int ComparadorCurvas::mesmaOrientacao(const TemplateCurve& ca, int i, const TemplateCurve& cb,
                                      int j) const {
  // Direction from the first point with a side-A neighbour (i itself, then
  // onwards, then backwards from i) to that neighbour.
  auto direcaoVizinha = [this](const TemplateCurve& c, int k, bool deA, double& d) {
    const int n = c.used();
    if (k < 0 || k >= n) return false;
    int achado = -1;
    // The search from k includes k itself and runs to the curve's end before the backward search
    // from k-1 starts, so a neighbour far ahead wins over one just behind.
    for (int t = k; t < n && achado < 0; ++t) {
      if (c.points[t].hasLinkA) achado = t;
    }
    for (int t = k - 1; t >= 0 && achado < 0; --t) {
      if (c.points[t].hasLinkA) achado = t;
    }
    if (achado < 0) return false;
    const CurvePoint& p = c.points[achado];
    const TemplateCurve* vizinha = curva(deA, p.linkA.curve);
    if (vizinha == nullptr || p.linkA.index < 0 || p.linkA.index >= vizinha->used()) return false;
    d = direcaoEntrePontos(p, vizinha->points[p.linkA.index]);
    return true;
  };
  double da = 0, db = 0;
  if (!direcaoVizinha(ca, i, true, da) || !direcaoVizinha(cb, j, false, db)) return 2;
  // The cosine is non-negative when the two neighbour directions lie within 90 degrees: 10 and 300
  // differ by 70 after wrapping, giving 1.
  return std::cos((da - db) * M_PI / 180) >= 0 ? 1 : 0;
}

ComparadorCurvas::FimPercurso ComparadorCurvas::percorreCurvas(const Semente& s, int oposto,
                                                               bool adiante) {
  const TemplateCurve& ca = *curva(true, s.curvaA);
  const TemplateCurve& cb = *curva(false, s.curvaB);
  const int na = ca.used(), nb = cb.used();
  int p = s.pontoA, q = s.pontoB;
  // pa0 and pb0 stay at the seed; the drift is B's displacement since the seed minus A's, e.g. A
  // moved (10, 0) and B (12, 1) give (2, 1), squared 5, a small drift.
  const CurvePoint& pa0 = ca.points[p];
  const CurvePoint& pb0 = cb.points[q];
  const int passoA = adiante ? 1 : -1;
  const int passoB = oposto == 0 ? passoA : -passoA;
  Acompanhamento ladoA, ladoB;
  for (int passo = 1;; ++passo) {
    const CurvePoint& pa = ca.points[p];
    const CurvePoint& pb = cb.points[q];
    if (passo % kPassosDeriva == 0) {
      const int dx = (pb.x - pb0.x) - (pa.x - pa0.x);
      const int dy = (pb.y - pb0.y) - (pa.y - pa0.y);
      if (dx * dx + dy * dy > kDerivaGrande2) {
        ++contadores_.derivaGrande;
      } else {
        ++contadores_.derivaPequena;
      }
    }
    // Both sides are compared on every step as separate calls, so each side links and queues seeds
    // even when the other asks to stop.
    const bool paraB = comparaVizinhos(pa, pb, true, ladoB);
    const bool paraA = comparaVizinhos(pa, pb, false, ladoA);
    p += passoA;
    q += passoB;
    if (paraA || paraB || p < 0 || p >= na || q < 0 || q >= nb) break;
  }
  // Leaving a curve leaves p or q one past it, e.g. p = na; clamping returns the last point of
  // that curve.
  return {std::clamp(p, 0, na - 1), std::clamp(q, 0, nb - 1)};
}

// Needs a link on this side at both points; the linked neighbours must be curves longer than 10
// points with the index inside them, and on side A must also pass windowOutside with margin
// kMargemLadoA.
bool ComparadorCurvas::comparaVizinhos(const CurvePoint& pa, const CurvePoint& pb, bool ladoB,
                                       Acompanhamento& acompanhamento) {
  const CurveLink& la = ladoB ? pa.linkB : pa.linkA;
  const CurveLink& lb = ladoB ? pb.linkB : pb.linkA;
  if (!(ladoB ? pa.hasLinkB : pa.hasLinkA) || !(ladoB ? pb.hasLinkB : pb.hasLinkA)) return false;
  TemplateCurve* va = curva(true, la.curve);
  TemplateCurve* vb = curva(false, lb.curve);
  if (va == nullptr || vb == nullptr || va->used() <= kPontosCurvaCurta ||
      vb->used() <= kPontosCurvaCurta || la.index < 0 || la.index >= va->used() ||
      lb.index < 0 || lb.index >= vb->used()) {
    return false;
  }
  if (!ladoB && (va->windowOutside(la.index, kMargemLadoA) ||
                 vb->windowOutside(lb.index, kMargemLadoA))) {
    return false;
  }
  CurvePoint& na = va->points[la.index];
  CurvePoint& nb = vb->points[lb.index];
  // Only neighbour points unlinked in both templates are linked to each other, by curve id and
  // point index, so the distance check runs once per new link.
  if (!point_links::isLinked(na) && !point_links::isLinked(nb)) {
    na.linkId = nb.curveId;
    na.linkIndex = nb.index;
    nb.linkId = na.curveId;
    nb.linkIndex = na.index;
    // Example: 7.0 and 8.2 px differ by 1.2 and agree; 7.0 and 9.0 differ by 2.0 and disagree.
    if (std::fabs(distancia(pa, na) - distancia(pb, nb)) > kToleranciaDistancia) {
      ++contadores_.distanciasDiscordantes;
    } else {
      ++contadores_.distanciasConcordantes;
    }
  }
  // A new pair of neighbour curves restarts the count; with kPassosParaSemente at 1, the third
  // consecutive step on the same pair queues a seed at the current neighbour points.
  if (la.curve != acompanhamento.curvaA || lb.curve != acompanhamento.curvaB) {
    acompanhamento = {la.curve, lb.curve, 0};
  } else if (++acompanhamento.passos > kPassosParaSemente) {
    const Semente s{la.curve, la.index, lb.curve, lb.index};
    // The count resets only when the seed is queued, so a duplicate or a full queue leaves it
    // rising and a seed is tried again on each further step.
    if (!sementeNaFila(s) && enfileira(s)) acompanhamento.passos = 0;
  }
  // The walk stops when windowOutside with margin kMargemParada gives different answers for the
  // two neighbour points; when both answers agree it goes on.
  return va->windowOutside(la.index, kMargemParada) != vb->windowOutside(lb.index, kMargemParada);
}

}  // namespace ridgel
