// The segment matcher's first half and the consistency graph on dense
// templates at the matcher's capacities, and the independence of a
// comparison from the ones before it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "matching/segment/rd_identificador_v1.h"
#include "matching/services/rd_maquina_virtual_it.h"
#include "segment_templates.h"

namespace ridgel {
namespace {

using test::kLimitesContexto;
using test::reticulado;

// What one comparison yields: the candidate pairs before sorting, the rotation peak and its
// smoothed height, and the graph's matched minutiae and segments.
struct Resultado {
  std::vector<ParSegmentos> candidatos;
  int32_t pico = 0, alturaPico = 0;
  int32_t minucias = 0, segmentos = 0;
};

// Candidates, rotation peak and graph counts of one comparison.
Resultado compara(RdIdentificadorV1& matcher, const RdTemplate& r, const RdTemplate& q) {
  Resultado res;
  // Each comparison prepares the reference and empties the candidate list first, so no pair from
  // an earlier comparison can remain.
  matcher.preparaReferencia(r, 180, true);
  ListaParesSegmentos& lista = matcher.listaCandidatos();
  lista.esvazia();
  matcher.geraCandidatos(r, q);
  // The candidates are copied out before ordena reorders the list in place.
  for (int32_t i = 0; i < lista.quantidade(); ++i) res.candidatos.push_back(lista[i]);
  int32_t bruta = 0;
  // geraCandidatos has voted into the histogram, so its peak is read here. The list is then sorted
  // by segments before the graph is built from it.
  matcher.histograma().procuraPico(&res.pico, &bruta, &res.alturaPico, 0);
  lista.ordena(kOrdenaPorSegmentos);
  RdGrafoCK& g = matcher.grafo();
  // limpa comes before constroi, so nodes from an earlier comparison are dropped.
  g.limpa();
  g.constroi(r, q, lista);
  g.contaVizinhosLivres();
  g.resolveConflitos();
  g.percorreLargura();
  g.uneComponentes(r.minutiae.get(), r.minutiaCount, q.minutiae.get(), q.minutiaCount);
  g.contaCorrespondencias(&res.minucias, &res.segmentos);
  return res;
}

// Compares the six fields one by one.
bool iguais(const ParSegmentos& a, const ParSegmentos& b) {
  return a.segmentoA == b.segmentoA && a.segmentoB == b.segmentoB && a.invertido == b.invertido &&
         a.rotacao == b.rotacao && a.tx == b.tx && a.ty == b.ty;
}

void esperaIguais(const Resultado& a, const Resultado& b) {
  ASSERT_EQ(a.candidatos.size(), b.candidatos.size());
  for (size_t i = 0; i < a.candidatos.size(); ++i) {
    ASSERT_TRUE(iguais(a.candidatos[i], b.candidatos[i])) << i;
  }
  EXPECT_EQ(a.pico, b.pico);
  EXPECT_EQ(a.alturaPico, b.alturaPico);
  EXPECT_EQ(a.minucias, b.minucias);
  EXPECT_EQ(a.segmentos, b.segmentos);
}

// Every minutia is alike and every segment has the same shape, so each segment is a candidate for
// the others and every stage runs at its capacity.
TEST(MatcherDenso, LatticeAgainstItselfStaysWithinEveryCapacity) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdIdentificadorV1 matcher(&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesContexto);
  // 100 minutiae and 1000 segments: both capacities, all minutiae alike.
  auto t = reticulado(10, 20, 1000, [](int) { return 0; });
  ASSERT_EQ(t->minutiaCount, 100);
  ASSERT_EQ(t->segmentCount, 1000);
  ASSERT_TRUE(matcher.fitsCapacity(*t));
  const Resultado r = compara(matcher, *t, *t);
  // Equal segments everywhere: the candidate list fills up.
  EXPECT_EQ(static_cast<int32_t>(r.candidatos.size()), matcher.listaCandidatos().capacidade());
  // One vote per candidate.
  EXPECT_EQ(matcher.histograma().total(), static_cast<int32_t>(r.candidatos.size()));
  const RdGrafoCK& g = matcher.grafo();
  EXPECT_LE(g.quantidadeNos(), kCapacidadesGrafoMatcher.nos);
  EXPECT_LE(g.quantidadeArestas(), kCapacidadesGrafoMatcher.arestas);
  // One-to-one pairing: no minutia is held by two surviving nodes.
  std::vector<int> porA(100, 0), porB(100, 0);
  // Each reference and query minutia may be held by at most one surviving node.
  for (int32_t n = 0; n < g.quantidadeNos(); ++n) {
    if (g.no(n).excluido) continue;
    EXPECT_EQ(++porA[g.no(n).minuciaA], 1);
    EXPECT_EQ(++porB[g.no(n).minuciaB], 1);
  }
  EXPECT_LE(r.minucias, 100);
  EXPECT_GT(r.minucias, 0);
  auto pares = std::make_unique<ParesCorrespondentes>();
  // Export writes exactly the matched minutiae counted by contaCorrespondencias.
  EXPECT_EQ(g.exportaPares(*pares, *t, *t), r.minucias);
}

TEST(MatcherDenso, LatticeWithVariedDirections) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdIdentificadorV1 matcher(&servicos, nullptr, parametrosIdentificacaoPadrao, kLimitesContexto);
  // Directions step by 37 degrees, so segments no longer all look alike, yet each still meets its
  // own copy at rotation 0.
  auto t = reticulado(10, 20, 1000, [](int i) { return (i * 37) % 360; });
  const Resultado r = compara(matcher, *t, *t);
  EXPECT_GT(r.candidatos.size(), 1000u);
  EXPECT_EQ(r.pico, 0);  // every segment meets itself at rotation 0
}

// Runs a against b, then denser pairs that reuse the same structures, then a against b again. Both
// results must agree, and they must also agree with a new matcher on its own arena.
TEST(MatcherDenso, ComparisonDoesNotDependOnEarlierOnes) {
  auto a = reticulado(6, 23, 80, [](int i) { return (i * 53) % 360; });
  auto b = reticulado(6, 23, 80, [](int i) { return (i * 53 + 7) % 360; });
  auto c = reticulado(9, 31, 400, [](int i) { return (i * 11) % 360; });
  auto d = reticulado(10, 17, 1000, [](int) { return 90; });
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdIdentificadorV1 matcher(&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesContexto);
  const Resultado primeiro = compara(matcher, *a, *b);
  compara(matcher, *c, *d);
  compara(matcher, *d, *d);
  const Resultado depois = compara(matcher, *a, *b);
  esperaIguais(primeiro, depois);
  RdMaquinaVirtualIT outros(kArenaPadrao);
  RdIdentificadorV1 novo(&outros, nullptr, parametrosVerificacaoPadrao, kLimitesContexto);
  esperaIguais(primeiro, compara(novo, *a, *b));
}

}  // namespace
}  // namespace ridgel
