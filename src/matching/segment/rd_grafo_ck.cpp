// The consistency graph: node insertion through a sorted lookup list,
// conflict resolution, breadth-first labelling, component joining, counts
// and the pair export.
#include "matching/segment/rd_grafo_ck.h"

#include <algorithm>
#include <new>

#include "features/template/rd_template.h"
#include "features/template/template_angles.h"
#include "matching/segment/lista_pares_segmentos.h"
#include "matching/segment/pares_correspondentes.h"
#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

namespace {

// These chain markers live in outroComA and outroComB. kSemRival marks a node that shares its
// minutia with no other node, and kPrimeiroComRival marks the oldest node of a chain. A value of 0
// or more is the index of the next older node with the same minutia; both negative markers end a
// chain walk.
constexpr int16_t kSemRival = -2;
constexpr int16_t kPrimeiroComRival = -1;
// Capacities and the minutia count are held to this limit so that every index fits the int16
// fields.
constexpr int32_t kIndiceMaximo = 32767;  // node and edge indices are int16

template <typename T>
T* alocaArena(RdMaquinaVirtualBase* servicos, int32_t quantidade) {
  // The byte count is computed in 64 bits and refused above INT32_MAX, the width that the
  // allocation service takes.
  const int64_t bytes = static_cast<int64_t>(quantidade) * static_cast<int64_t>(sizeof(T));
  if (bytes > INT32_MAX) throw std::bad_alloc();
  void* p = servicos->aloca(static_cast<int32_t>(bytes));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

// Direction 0..359 from (x2, y2) to (x1, y1) as anguloEntreCoordenadas
// gives it, except that a vertical direction keeps its sense (270 when the
// first point lies above), so vertically aligned centroids join correctly.
int32_t direcao(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 < y2) return 270;
  return anguloEntreCoordenadas(x1, y1, x2, y2);
}

// Compares (a, b) pairs: first by reference minutia, then by query minutia.
int32_t compara(const NoGrafo& n, int32_t a, int32_t b) {
  // The node list is kept in descending order of this comparison.
  if (n.minuciaA != a) return n.minuciaA > a ? 1 : -1;
  if (n.minuciaB != b) return n.minuciaB > b ? 1 : -1;
  return 0;
}

}  // namespace

RdGrafoCK::RdGrafoCK(const CapacidadesGrafo& capacidades, RdMaquinaVirtualBase* servicos,
                     const TemplateLimits* limites)
    : capacidadeNos_(capacidades.nos),
      capacidadeArestas_(capacidades.arestas),
      distanciaUniao2_(capacidades.distanciaUniao2),
      servicos_(servicos),
      limites_(limites != nullptr ? *limites : defaultTemplateLimits) {
  // A bad configuration is also reported as std::bad_alloc, before anything is allocated.
  if (servicos_ == nullptr || capacidadeNos_ <= 0 || capacidadeNos_ > kIndiceMaximo ||
      capacidadeArestas_ <= 0 || capacidadeArestas_ > kIndiceMaximo ||
      limites_.maxMinutiae <= 0 || limites_.maxMinutiae > kIndiceMaximo) {
    throw std::bad_alloc();
  }
  try {
    nos_ = alocaArena<NoGrafo>(servicos_, capacidadeNos_);
    arestas_ = alocaArena<ArestaGrafo>(servicos_, capacidadeArestas_);
    ultimoNoReferencia_ = alocaArena<int16_t>(servicos_, limites_.maxMinutiae);
    ultimoNoConsulta_ = alocaArena<int16_t>(servicos_, limites_.maxMinutiae);
    fila_ = alocaArena<int32_t>(servicos_, capacidadeNos_);
    componentes_.reset(new ComponenteGrafo[kComponentesMaximos]());
    // This maxMinutiae x maxMinutiae table maps a (reference, query) minutia pair to its node
    // index, or -1 where no node exists. It gives insertion a constant-time lookup.
    nosPorPar_.assign(static_cast<size_t>(limites_.maxMinutiae) *
                          static_cast<size_t>(limites_.maxMinutiae),
                      int16_t{-1});
  } catch (...) {
    // Frees the arena blocks through the services, then passes the exception on. The vector and
    // the component array free themselves.
    for (void* p : {static_cast<void*>(nos_), static_cast<void*>(arestas_),
                    static_cast<void*>(ultimoNoReferencia_), static_cast<void*>(ultimoNoConsulta_),
                    static_cast<void*>(fila_)}) {
      servicos_->libera(p);
    }
    throw;
  }
  limpa();
}

RdGrafoCK::~RdGrafoCK() {
  servicos_->libera(nos_);
  servicos_->libera(arestas_);
  servicos_->libera(fila_);
  servicos_->libera(ultimoNoReferencia_);
  servicos_->libera(ultimoNoConsulta_);
}

void RdGrafoCK::limpa() {
  for (int32_t n = 0; n < quantidadeNos_; ++n) {
    // Only the table entries of existing nodes are reset, so clearing costs the node count rather
    // than maxMinutiae squared. This must run before the count goes to 0.
    nosPorPar_[static_cast<size_t>(nos_[n].minuciaA) * limites_.maxMinutiae + nos_[n].minuciaB] = -1;
  }
  quantidadeNos_ = 0;
  quantidadeArestas_ = 0;
  quantidadeComponentes_ = 0;
  cabeca_ = -1;
  maior_ = -1;
  std::fill(ultimoNoReferencia_, ultimoNoReferencia_ + limites_.maxMinutiae, int16_t{-1});
  std::fill(ultimoNoConsulta_, ultimoNoConsulta_ + limites_.maxMinutiae, int16_t{-1});
}

// The walk passes nodes greater than (a, b) and stops at the first smaller one. On a miss, indice
// is the last greater node, or -1 when (a, b) belongs at the head. For example, with (5, 2) then
// (3, 1), key (4, 0) returns the (5, 2) node.
int32_t RdGrafoCK::procuraNo(int32_t a, int32_t b, int32_t* indice) const {
  int32_t anterior = -1;
  for (int32_t n = cabeca_; n >= 0; n = nos_[n].proximoOrdenado) {
    const int32_t c = compara(nos_[n], a, b);
    if (c == 0) {
      *indice = n;
      return 1;
    }
    if (c < 0) break;
    anterior = n;
  }
  *indice = anterior;
  return 0;
}

// The caller checks capacity first. Besides the lookup table and the sorted list, the node joins
// two rival chains. outroComA points to the previous holder of reference minutia a, which is
// marked as having a rival if it had none, and ultimoNoReferencia_ then names the new node. The
// query side does the same with b.
int32_t RdGrafoCK::novoNo(int32_t a, int32_t b, int32_t anterior) {
  const int32_t n = quantidadeNos_++;
  NoGrafo& no = nos_[n];
  no = NoGrafo{-1, 0, 0, static_cast<int16_t>(a), static_cast<int16_t>(b), kSemRival, kSemRival,
               -1, -1, 0, 0};
  nosPorPar_[static_cast<size_t>(a) * limites_.maxMinutiae + b] = static_cast<int16_t>(n);
  int16_t& donoA = ultimoNoReferencia_[a];
  if (donoA >= 0) {
    no.outroComA = donoA;
    if (nos_[donoA].outroComA == kSemRival) nos_[donoA].outroComA = kPrimeiroComRival;
  }
  donoA = static_cast<int16_t>(n);
  int16_t& donoB = ultimoNoConsulta_[b];
  if (donoB >= 0) {
    no.outroComB = donoB;
    if (nos_[donoB].outroComB == kSemRival) nos_[donoB].outroComB = kPrimeiroComRival;
  }
  donoB = static_cast<int16_t>(n);
  if (anterior < 0) {
    no.proximoOrdenado = static_cast<int16_t>(cabeca_);
    cabeca_ = n;
  } else {
    no.proximoOrdenado = nos_[anterior].proximoOrdenado;
    nos_[anterior].proximoOrdenado = static_cast<int16_t>(n);
  }
  return n;
}

// Appends at the tail of the source node's edge list by walking it, so edges stay in insertion
// order. The caller checks capacity.
void RdGrafoCK::anexaAresta(int32_t de, int32_t para) {
  const int32_t e = quantidadeArestas_++;
  arestas_[e] = ArestaGrafo{static_cast<int16_t>(para), -1};
  NoGrafo& no = nos_[de];
  if (no.primeiraAresta < 0) {
    no.primeiraAresta = static_cast<int16_t>(e);
  } else {
    int32_t ultima = no.primeiraAresta;
    while (arestas_[ultima].proxima >= 0) ultima = arestas_[ultima].proxima;
    arestas_[ultima].proxima = static_cast<int16_t>(e);
  }
  ++no.grau;
}

// Adds nodes (a0, b0) and (a1, b1) if missing, plus one edge each way. Both capacities are checked
// before any change, so a refused pair leaves the graph as it was. Returns 0 for a minutia index
// outside 0..maxMinutiae - 1 or when there is no room.
int32_t RdGrafoCK::insereParSegmentos(int32_t a0, int32_t b0, int32_t a1, int32_t b1) {
  const int32_t m = limites_.maxMinutiae;
  if (a0 < 0 || a0 >= m || b0 < 0 || b0 >= m || a1 < 0 || a1 >= m || b1 < 0 || b1 >= m) return 0;
  if (quantidadeArestas_ + 2 > capacidadeArestas_) return 0;
  int32_t primeiro = nosPorPar_[static_cast<size_t>(a0) * m + b0];
  int32_t segundo = nosPorPar_[static_cast<size_t>(a1) * m + b1];
  const bool achouPrimeiro = primeiro >= 0;
  const bool achouSegundo = segundo >= 0;
  // Identical ends give one node with two edges from it to itself.
  const bool mesmo = a0 == a1 && b0 == b1;
  const int32_t novos = (achouPrimeiro ? 0 : 1) + (achouSegundo || mesmo ? 0 : 1);
  if (quantidadeNos_ + novos > capacidadeNos_ || quantidadeArestas_ + 2 > capacidadeArestas_) {
    return 0;
  }
  if (!achouPrimeiro) {
    procuraNo(a0, b0, &primeiro);
    primeiro = novoNo(a0, b0, primeiro);
  }
  if (mesmo) {
    segundo = primeiro;
  } else if (!achouSegundo) {
    // The first insertion may have changed where the second one goes.
    procuraNo(a1, b1, &segundo);
    segundo = novoNo(a1, b1, segundo);
  }
  // Existing edges are not looked up, so a repeated pair adds parallel edges and raises both
  // degrees again.
  anexaAresta(primeiro, segundo);
  anexaAresta(segundo, primeiro);
  return 1;
}

void RdGrafoCK::constroi(const RdTemplate& referencia, const RdTemplate& consulta,
                         const ListaParesSegmentos& lista) {
  for (int32_t i = 0; i < lista.quantidade(); ++i) {
    const ParSegmentos& par = lista[i];
    // Pairs with invalid segment or minutia indices are skipped, and so are pairs that no longer
    // fit. A negative minutia index is refused inside insereParSegmentos.
    if (par.segmentoA < 0 || par.segmentoA >= referencia.segmentCount || par.segmentoB < 0 ||
        par.segmentoB >= consulta.segmentCount) {
      continue;
    }
    const Segment& r = referencia.segments[par.segmentoA];
    const Segment& q = consulta.segments[par.segmentoB];
    if (r.a >= referencia.minutiaCount || r.b >= referencia.minutiaCount ||
        q.a >= consulta.minutiaCount || q.b >= consulta.minutiaCount) {
      continue;
    }
    // An inverted pair matches the reference's first minutia with the query's second, and the
    // reference's second with the query's first.
    if (par.invertido) {
      insereParSegmentos(r.a, q.b, r.b, q.a);
    } else {
      insereParSegmentos(r.a, q.a, r.b, q.b);
    }
  }
}

// This adds to the counters, so it should run once per build, after constroi and before
// resolveConflitos. Parallel edges count once per edge.
void RdGrafoCK::contaVizinhosLivres() {
  for (int32_t n = 0; n < quantidadeNos_; ++n) {
    NoGrafo& no = nos_[n];
    for (int32_t e = no.primeiraAresta; e >= 0; e = arestas_[e].proxima) {
      const NoGrafo& alvo = nos_[arestas_[e].alvo];
      if (alvo.outroComA == kSemRival && alvo.outroComB == kSemRival) ++no.vizinhosLivres;
    }
  }
}

bool RdGrafoCK::perde(int32_t no, int32_t rival) const {
  const NoGrafo& n = nos_[no];
  const NoGrafo& r = nos_[rival];
  // Ties in free neighbours go to degree, and a full tie goes to the rival. With 3 free neighbours
  // and degree 4 on each side, the node is the one excluded.
  return n.vizinhosLivres < r.vizinhosLivres ||
         (n.vizinhosLivres == r.vizinhosLivres && n.grau <= r.grau);
}

// Walks from the node towards older holders of the same minutia, contesting each one still
// present. Rivals already excluded are passed over without counting. The walk stops as soon as the
// node itself loses, and the return value is the number of contests.
int32_t RdGrafoCK::resolveCadeia(int32_t no, bool porReferencia) {
  int32_t decididos = 0;
  int32_t rival = porReferencia ? nos_[no].outroComA : nos_[no].outroComB;
  // Every older holder of the minutia is met in turn, so at most one node of
  // the chain survives, whatever its length.
  while (rival >= 0 && !nos_[no].excluido) {
    const int32_t seguinte = porReferencia ? nos_[rival].outroComA : nos_[rival].outroComB;
    if (!nos_[rival].excluido) {
      ++decididos;
      if (perde(no, rival)) {
        nos_[no].excluido = 1;
      } else {
        nos_[rival].excluido = 1;
      }
    }
    rival = seguinte;
  }
  return decididos;
}

int32_t RdGrafoCK::resolveConflitos() {
  int32_t decididos = 0;
  // Nodes are taken newest first, so each chain is met from its newest end. The reference minutia
  // is settled before the query one, and a node that lost on the first is not contested on the
  // second.
  for (int32_t n = quantidadeNos_ - 1; n >= 0; --n) {
    if (nos_[n].excluido) continue;
    decididos += resolveCadeia(n, true);
    if (!nos_[n].excluido) decididos += resolveCadeia(n, false);
  }
  return decididos;
}

// This is a breadth-first walk over non-excluded nodes, where estado 0 is unseen, 1 queued and 2
// done. The queue has one slot per node and each node is queued at most once. contagem counts
// every edge entry to a non-excluded node, so an edge inside the component is counted from both
// ends.
int32_t RdGrafoCK::percorreComponente(int32_t inicio, int16_t rotulo, int32_t* entradas) {
  int32_t cabecaFila = 0;
  int32_t fimFila = 0;
  int32_t tamanho = 0;
  int32_t contagem = 0;
  fila_[fimFila++] = inicio;
  nos_[inicio].estado = 1;
  while (cabecaFila < fimFila) {
    const int32_t n = fila_[cabecaFila++];
    NoGrafo& no = nos_[n];
    no.estado = 2;
    no.componente = rotulo;
    ++tamanho;
    for (int32_t e = no.primeiraAresta; e >= 0; e = arestas_[e].proxima) {
      NoGrafo& alvo = nos_[arestas_[e].alvo];
      if (alvo.excluido) continue;
      ++contagem;
      if (alvo.estado == 0) {
        alvo.estado = 1;
        fila_[fimFila++] = arestas_[e].alvo;  // each node is queued once
      }
    }
  }
  if (entradas != nullptr) *entradas = contagem;
  return tamanho;
}

int32_t RdGrafoCK::percorreLargura() {
  quantidadeComponentes_ = 0;
  maior_ = -1;
  for (int32_t n = 0; n < quantidadeNos_; ++n) {
    nos_[n].estado = 0;
    nos_[n].componente = -1;
  }
  // Nodes are labelled in index order. Past kComponentesMaximos, the remaining nodes keep
  // component -1 and are left out of every count.
  for (int32_t n = 0; n < quantidadeNos_ && quantidadeComponentes_ < kComponentesMaximos; ++n) {
    if (nos_[n].estado != 0 || nos_[n].excluido) continue;
    const int32_t k = quantidadeComponentes_++;
    int32_t entradas = 0;
    const int32_t tamanho = percorreComponente(n, static_cast<int16_t>(k), &entradas);
    componentes_[k] = ComponenteGrafo{0, 0, 0, 0, static_cast<int16_t>(k),
                                      static_cast<int16_t>(tamanho),
                                      static_cast<int16_t>(entradas), 0};
    // Strict > keeps the first component of the largest size. Only that one is marked here; the
    // others may be marked by uneComponentes.
    if (maior_ < 0 || tamanho > componentes_[maior_].nos) maior_ = k;
  }
  if (maior_ >= 0) componentes_[maior_].marcado = 1;
  return quantidadeComponentes_;
}

// Rotates the query point (x2, y2) by alfa about the image centre and returns the reference point
// minus the result. That difference is the translation this pair implies.
void RdGrafoCK::transformaPonto(double x1, double y1, double x2, double y2, int32_t alfa,
                                int32_t* tx, int32_t* ty) const {
  const double cx = limites_.maxX / 2;
  const double cy = limites_.maxY / 2;
  const double c = servicos_->cosseno(static_cast<int16_t>(alfa));
  const double s = servicos_->seno(static_cast<int16_t>(alfa));
  *tx = arredonda(x1 - (cx + (x2 - cx) * c + (y2 - cy) * s));
  *ty = arredonda(y1 - (cy + (y2 - cy) * c - (x2 - cx) * s));
}

void RdGrafoCK::uneComponentes(const Minutia* minuciasReferencia, int32_t quantidadeReferencia,
                               const Minutia* minuciasConsulta, int32_t quantidadeConsulta) {
  // With one component or none there is nothing to join.
  if (quantidadeComponentes_ <= 1 || maior_ < 0) return;
  for (int32_t k = 0; k < quantidadeComponentes_; ++k) {
    ComponenteGrafo& c = componentes_[k];
    c.referenciaX = c.referenciaY = c.consultaX = c.consultaY = 0;
  }
  for (int32_t n = 0; n < quantidadeNos_; ++n) {
    const NoGrafo& no = nos_[n];
    if (no.excluido || no.componente < 0) continue;
    // Nodes whose minutia indices lie beyond the given counts are left out of the centroid sums.
    if (no.minuciaA >= quantidadeReferencia || no.minuciaB >= quantidadeConsulta) continue;
    ComponenteGrafo& c = componentes_[no.componente];
    c.referenciaX += minuciasReferencia[no.minuciaA].x;
    c.referenciaY += minuciasReferencia[no.minuciaA].y;
    c.consultaX += minuciasConsulta[no.minuciaB].x;
    c.consultaY += minuciasConsulta[no.minuciaB].y;
  }
  for (int32_t k = 0; k < quantidadeComponentes_; ++k) {
    ComponenteGrafo& c = componentes_[k];
    c.referenciaX /= c.nos;
    c.referenciaY /= c.nos;
    c.consultaX /= c.nos;
    c.consultaY /= c.nos;
  }
  const ComponenteGrafo& l = componentes_[maior_];
  // Another component is joined when its translation agrees with the largest one's under the
  // rotation between their centroids. Differences of 3 and 4 pixels give 25, which joins when
  // distanciaUniao2_ is above 25.
  for (int32_t k = 0; k < quantidadeComponentes_; ++k) {
    if (k == maior_) continue;
    ComponenteGrafo& c = componentes_[k];
    // The rotation that turns the query onto the reference, counterclockwise
    // on screen like every rotation of the matcher: image y points down, so
    // the difference of the two directions is taken query minus reference.
    int32_t alfa = direcao(c.consultaX, c.consultaY, l.consultaX, l.consultaY) -
                   direcao(c.referenciaX, c.referenciaY, l.referenciaX, l.referenciaY);
    // Brings the difference into 0..359, so -30 becomes 330.
    alfa = ((alfa % 360) + 360) % 360;
    int32_t kx = 0, ky = 0, lx = 0, ly = 0;
    transformaPonto(c.referenciaX, c.referenciaY, c.consultaX, c.consultaY, alfa, &kx, &ky);
    transformaPonto(l.referenciaX, l.referenciaY, l.consultaX, l.consultaY, alfa, &lx, &ly);
    const int64_t dx = kx - lx;
    const int64_t dy = ky - ly;
    // Marks are only set here. percorreLargura resets them, so it has to run first.
    if (dx * dx + dy * dy < distanciaUniao2_) c.marcado = 1;
  }
}

// Each edge is stored once per direction and counted from both ends, so the entry total is halved.
// Two nodes joined by one pair give 2 entries and 1 segment.
void RdGrafoCK::contaCorrespondencias(int32_t* minuciasCasadas, int32_t* segmentosCasados) const {
  int32_t nos = 0;
  int32_t entradas = 0;
  for (int32_t k = 0; k < quantidadeComponentes_; ++k) {
    if (!componentes_[k].marcado) continue;
    nos += componentes_[k].nos;
    entradas += componentes_[k].arestas;
  }
  *minuciasCasadas = nos;
  *segmentosCasados = entradas / 2;
}

// Writes the minutia pair of every marked node. Each edge is written once, by keeping only targets
// with a lower index, which also skips edges to itself. Each array stops at 4096 entries, and a
// full segment array ends only the current node's edges. Returns the number of minutia pairs
// written; the segment count is not returned.
int32_t RdGrafoCK::exportaPares(ParesCorrespondentes& pares, const RdTemplate& referencia,
                                const RdTemplate& consulta) const {
  auto marcado = [&](const NoGrafo& no) {
    return !no.excluido && no.componente >= 0 && no.componente < quantidadeComponentes_ &&
           componentes_[no.componente].marcado;
  };
  int32_t minucias = 0;
  int32_t segmentos = 0;
  for (int32_t n = 0; n < quantidadeNos_; ++n) {
    const NoGrafo& no = nos_[n];
    if (!marcado(no)) continue;
    if (minucias < ParesCorrespondentes::kParesMaximos) {
      pares.minuciasReferencia()[minucias] = no.minuciaA;
      pares.minuciasConsulta()[minucias] = no.minuciaB;
      ++minucias;
    }
    for (int32_t e = no.primeiraAresta; e >= 0; e = arestas_[e].proxima) {
      const int32_t alvo = arestas_[e].alvo;
      if (alvo >= n || nos_[alvo].excluido) continue;
      if (segmentos >= ParesCorrespondentes::kParesMaximos) break;
      pares.segmentosReferencia()[segmentos] =
          referencia.procuraSegmento(no.minuciaA, nos_[alvo].minuciaA);
      pares.segmentosConsulta()[segmentos] =
          consulta.procuraSegmento(no.minuciaB, nos_[alvo].minuciaB);
      ++segmentos;
    }
  }
  return minucias;
}

}  // namespace ridgel
