// The statistics of one processed pair: linked points and curves, and the
// curves whose partner turned out split into several fragments.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "features/template/template_angles.h"
#include "matching/curves/comparador_curvas.h"

namespace ridgel {
namespace {

// Same values as the walk's constants of these names, so pruning and the short-curve limit match
// between walk and statistics.
constexpr int kLigacoesRaras = 5;
constexpr int kPontosCurvaCurta = 10;
// An end within this many points of a curve's first or last point.
constexpr int kMargemPonta = 6;
// Outward directions span 10 points; gaps are measured 5 points in.
constexpr int kPassoDirecaoPonta = 10;
constexpr int kRecuoLacuna = 5;
// Half-width of the direction windows a gap must fall in, degrees.
constexpr double kJanelaLacuna = 60;

// The absolute difference is reduced modulo 360 and folded to 0..180: angle 350 and centre 20 give
// 330, folded to 30, inside a 60-degree half-width.
bool dentroDaJanela(double angulo, double centro, double meiaLargura) {
  double d = std::fmod(std::fabs(angulo - centro), 360.0);
  if (d > 180) d = 360 - d;
  return d <= meiaLargura;
}

// 64-bit so the squares of coordinate differences cannot overflow.
int64_t distancia2(const CurvePoint& a, const CurvePoint& b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

const TemplateCurve* curvaPorId(const TemplateCurve* curvas, int32_t numero, int id) {
  return curvas != nullptr && id >= 1 && id <= numero ? curvas + (id - 1) : nullptr;
}

// The member of ids with the most points (the first of equals), or 0.
int maiorCurva(const TemplateCurve* curvas, int32_t numero, const std::set<int>& ids) {
  // Starting at -1 lets even a curve with no points win; ids iterate ascending and only a strictly
  // larger count replaces, so ties keep the smallest id, and 0 means no id resolved.
  int melhor = 0, pontos = -1;
  for (int id : ids) {
    const TemplateCurve* c = curvaPorId(curvas, numero, id);
    if (c != nullptr && c->used() > pontos) {
      melhor = id;
      pontos = c->used();
    }
  }
  return melhor;
}

}  // namespace

double ComparadorCurvas::direcaoEntrePontos(const CurvePoint& p, const CurvePoint& q) {
  return polarAngleDegrees(q.x - p.x, q.y - p.y);
}

bool ComparadorCurvas::pontasCompativeis(const TemplateCurve* u, int e, const TemplateCurve* v,
                                         int f) {
  if (u == nullptr || v == nullptr) return false;
  const int nu = u->used(), nv = v->used();
  // More than 10 points guarantees that points 10 and n-11 exist for the outward direction, and
  // points 5 and n-6 for the gap.
  if (nu <= kPontosCurvaCurta || nv <= kPontosCurvaCurta) return false;
  const int iu = e == 0 ? 0 : nu - 1;
  const int iv = f == 0 ? 0 : nv - 1;
  auto pertoDaPonta = [](int i, int n) { return i <= kMargemPonta || i >= n - kMargemPonta; };
  if (!pertoDaPonta(iu, nu) || !pertoDaPonta(iv, nv)) return false;
  // The outward direction of an end runs from 10 points inside to the end point itself.
  auto saida = [](const TemplateCurve& c, int i) {
    const int n = c.used();
    return i < n / 2 ? direcaoEntrePontos(c.points[kPassoDirecaoPonta], c.points[0])
                     : direcaoEntrePontos(c.points[n - 1 - kPassoDirecaoPonta], c.points[n - 1]);
  };
  auto recuo = [](const TemplateCurve& c, int i) -> const CurvePoint& {
    const int n = c.used();
    return i < n / 2 ? c.points[kRecuoLacuna] : c.points[n - 1 - kRecuoLacuna];
  };
  // g is the gap direction seen from u and h the same seen from v; each must lie within 60 degrees
  // of its own curve's outward direction, so the two ends must point at each other.
  const double g = direcaoEntrePontos(recuo(*u, iu), recuo(*v, iv));
  const double h = direcaoEntrePontos(recuo(*v, iv), recuo(*u, iu));
  return dentroDaJanela(g, saida(*u, iu), kJanelaLacuna) &&
         dentroDaJanela(h, saida(*v, iv), kJanelaLacuna);
}

// Greedy joining: the closest end pairs are tried first and each accepted join lowers the count by
// one, starting from the number of ids, unresolved ones included.
int ComparadorCurvas::contaFragmentos(const TemplateCurve* curvas, int32_t numero,
                                      const std::set<int>& ids) {
  std::vector<const TemplateCurve*> cs;
  for (int id : ids) cs.push_back(curvaPorId(curvas, numero, id));
  int n = static_cast<int>(cs.size());
  // Squared distances between every end of curve u and every end of a later
  // curve v (row 2u + end, column 2v + end), taken smallest first (rows,
  // then columns, on ties). Joining u to v retires u's rows and v's columns.
  std::vector<std::tuple<int64_t, int, int>> entradas;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      if (cs[u] == nullptr || cs[v] == nullptr || cs[u]->used() == 0 || cs[v]->used() == 0) {
        continue;
      }
      for (int e = 0; e < 2; ++e) {
        for (int f = 0; f < 2; ++f) {
          const CurvePoint& pu = cs[u]->points[e == 0 ? 0 : cs[u]->used() - 1];
          const CurvePoint& pv = cs[v]->points[f == 0 ? 0 : cs[v]->used() - 1];
          entradas.emplace_back(distancia2(pu, pv), 2 * u + e, 2 * v + f);
        }
      }
    }
  }
  std::sort(entradas.begin(), entradas.end());
  std::vector<bool> linhaRetirada(2 * cs.size()), colunaRetirada(2 * cs.size());
  for (const auto& [d2, linha, coluna] : entradas) {
    (void)d2;
    if (linhaRetirada[linha] || colunaRetirada[coluna]) continue;
    const int u = linha / 2, v = coluna / 2;
    // An incompatible close pair is skipped, leaving both ends free for the next-closest pairs.
    if (!pontasCompativeis(cs[u], linha % 2, cs[v], coluna % 2)) continue;
    // After a join u can no longer join a later curve and v no earlier one, so chains form: ids 1,
    // 2, 3 joined 1-2 then 2-3 count as a single piece.
    linhaRetirada[2 * u] = linhaRetirada[2 * u + 1] = true;
    colunaRetirada[2 * v] = colunaRetirada[2 * v + 1] = true;
    --n;
  }
  return n;
}

// Checks both directions: every partner of p other than the largest, then every partner of that
// largest partner other than its own largest, must not itself be linked to pieces forming more
// than one fragment.
bool ComparadorCurvas::fragmentosConsistentes(const TemplateCurve& p, bool deA) const {
  const TemplateCurve* x = deA ? curvasA_ : curvasB_;
  const TemplateCurve* y = deA ? curvasB_ : curvasA_;
  const int32_t nx = deA ? numeroA_ : numeroB_;
  const int32_t ny = deA ? numeroB_ : numeroA_;
  // Every other partner of `curvas` id in `ids` must not itself be split.
  auto semOutraDivisao = [](const TemplateCurve* proprias, int32_t np, const std::set<int>& ids,
                            int maior, const TemplateCurve* outras, int32_t no) {
    for (int id : ids) {
      const TemplateCurve* q = curvaPorId(proprias, np, id);
      if (id == maior || q == nullptr) continue;
      std::set<int> ligadas;
      q->collectLinkIds(ligadas);
      if (ligadas.size() > 1 && contaFragmentos(outras, no, ligadas) > 1) return false;
    }
    return true;
  };
  std::set<int> s;
  p.collectLinkIds(s);
  const int m = maiorCurva(y, ny, s);
  if (!semOutraDivisao(y, ny, s, m, x, nx)) return false;
  const TemplateCurve* mc = curvaPorId(y, ny, m);
  // No partner resolved, so nothing can be split.
  if (mc == nullptr) return true;
  std::set<int> s2;
  mc->collectLinkIds(s2);
  return semOutraDivisao(x, nx, s2, maiorCurva(x, nx, s2), y, ny);
}

// A partner q counts as split only when it is shorter than p and linked to more than one curve of
// p's template; those curves are joined into fragments and, when the split is consistent, one
// fragment is forgiven.
void ComparadorCurvas::estatisticasDoLado(bool deA, int32_t& somaLigados) {
  TemplateCurve* proprias = deA ? curvasA_ : curvasB_;
  const int32_t numero = deA ? numeroA_ : numeroB_;
  for (int32_t c = 0; c < numero; ++c) {
    const TemplateCurve& p = proprias[c];
    contadores_.pontosTotais += p.used();
    const int ligados = p.countLinkedPoints();
    if (ligados <= 0) continue;
    ++contadores_.curvasLigadas;
    somaLigados += ligados;
    std::set<int> parceiras;
    p.collectLinkIds(parceiras);
    for (int k : parceiras) {
      const TemplateCurve* q = curva(!deA, k);
      if (q == nullptr) continue;
      std::set<int> pedacos;
      q->collectLinkIds(pedacos);
      if (q->used() >= p.used() || pedacos.size() <= 1) continue;
      int n = contaFragmentos(proprias, numero, pedacos);
      // Example: three pieces with no joinable ends give 3, reduced to 2 when consistent, counting
      // as a split into two; two pieces that join give 1 and count nothing.
      if (n > 1 && fragmentosConsistentes(p, deA)) --n;
      if (n == 2) {
        ++contadores_.divisoesEmDuas;
      } else if (n == 3) {
        ++contadores_.divisoesEmTres;
      } else if (n != 1) {
        ++contadores_.divisoesOutras;
      }
    }
  }
}

// Pruning every curve first makes the statistics ignore links carried by 5 points or fewer;
// pontosTotais and curvasLigadas accumulate over both templates.
void ComparadorCurvas::calculaEstatisticas() {
  for (int32_t c = 0; c < numeroA_; ++c) curvasA_[c].pruneRareLinkIds(kLigacoesRaras);
  for (int32_t c = 0; c < numeroB_; ++c) curvasB_[c].pruneRareLinkIds(kLigacoesRaras);
  contadores_.curvasTotais = numeroA_ + numeroB_;
  estatisticasDoLado(true, ligadosA_);
  estatisticasDoLado(false, ligadosB_);
  contadores_.pontosLigados = ligadosA_ + ligadosB_;
}

}  // namespace ridgel
