// Consistency graph: node sharing, conflicts (chains included), component
// labelling and joining, capacities and the pair export.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

#include "features/template/rd_template.h"
#include "matching/segment/pares_correspondentes.h"
#include "matching/segment/rd_grafo_ck.h"
#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {
namespace {

// Each test gets a fresh arena, limits and a graph with the default capacities. The graph takes
// its memory from servicos in its constructor, so servicos must be declared before it.
class GrafoTest : public testing::Test {
 protected:
  RdMaquinaVirtualIT servicos{kArenaPadrao};
  TemplateLimits limites{500, 500, 100, 1000};
  RdGrafoCK grafo{CapacidadesGrafo{}, &servicos, &limites};

  // The three stages run in this order: free neighbours are counted, then conflicts are resolved,
  // then components are labelled.
  void avalia() {
    grafo.contaVizinhosLivres();
    grafo.resolveConflitos();
    grafo.percorreLargura();
  }
  // Indices of the nodes not excluded, in ascending order.
  std::vector<int> sobreviventes() const {
    std::vector<int> r;
    for (int n = 0; n < grafo.quantidadeNos(); ++n) {
      if (!grafo.no(n).excluido) r.push_back(n);
    }
    return r;
  }
};

// Each call joins two correspondences given as (reference minutia, query minutia). A
// correspondence already present is reused, so (1, 1) becomes one node of degree 2. Each edge is
// stored as two entries: 2 x 2 = 4.
TEST_F(GrafoTest, SharedCorrespondenceIsOneNode) {
  EXPECT_EQ(grafo.insereParSegmentos(0, 0, 1, 1), 1);
  EXPECT_EQ(grafo.insereParSegmentos(1, 1, 2, 2), 1);
  EXPECT_EQ(grafo.quantidadeNos(), 3);
  EXPECT_EQ(grafo.quantidadeArestas(), 4);
  EXPECT_EQ(grafo.no(1).grau, 2);
  int32_t indice = -5;
  EXPECT_EQ(grafo.procuraNo(2, 2, &indice), 1);
  EXPECT_EQ(indice, 2);
  EXPECT_EQ(grafo.procuraNo(1, 7, &indice), 0);
  EXPECT_EQ(indice, 2);  // the list descends: (2,2), then (1,7) would follow
  avalia();
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  EXPECT_EQ(m, 3);
  // Three matched minutiae along two edges.
  EXPECT_EQ(s, 2);
}

// The second identical call adds the edge again, so the one link counts as two segments.
TEST_F(GrafoTest, RepeatedPairDoublesItsEdge) {
  grafo.insereParSegmentos(0, 0, 1, 1);
  grafo.insereParSegmentos(0, 0, 1, 1);
  avalia();
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 2);
}

// Nodes 0 and 2 both claim reference minutia 0, and each has one free neighbour; the tie goes
// against the later node, 2.
TEST_F(GrafoTest, ConflictTieExcludesTheLaterNode) {
  grafo.insereParSegmentos(0, 0, 1, 1);  // nodes 0, 1
  grafo.insereParSegmentos(0, 5, 2, 2);  // nodes 2, 3: node 2 shares reference minutia 0
  // outroComA of node 2 names node 0, the earlier node on the same minutia. The first holder and
  // an unshared node carry different negative values.
  EXPECT_EQ(grafo.no(2).outroComA, 0);
  EXPECT_EQ(grafo.no(0).outroComA, -1);
  EXPECT_EQ(grafo.no(1).outroComA, -2);
  grafo.contaVizinhosLivres();
  EXPECT_EQ(grafo.resolveConflitos(), 1);
  EXPECT_EQ(sobreviventes(), (std::vector<int>{0, 1, 3}));
}

// Node 2 = (0, 5) now links to (2, 2) and (3, 3). Its two free neighbours beat node 0's one, so
// node 0 goes instead.
TEST_F(GrafoTest, ConflictFavoursMoreFreeNeighbours) {
  grafo.insereParSegmentos(0, 0, 1, 1);
  grafo.insereParSegmentos(0, 5, 2, 2);
  grafo.insereParSegmentos(0, 5, 3, 3);  // node 2 now has two free neighbours
  grafo.contaVizinhosLivres();
  grafo.resolveConflitos();
  EXPECT_EQ(sobreviventes(), (std::vector<int>{1, 2, 3, 4}));
}

// Nodes 0, 2 and 4 all claim reference minutia 0. Node 4 = (0, 2) has two free neighbours, nodes 5
// and 6, and outlasts both rivals.
TEST_F(GrafoTest, ChainOfThreeOnOneMinutiaLeavesOneHolder) {
  grafo.insereParSegmentos(0, 0, 1, 1);  // nodes 0, 1
  grafo.insereParSegmentos(0, 1, 2, 2);  // nodes 2, 3
  grafo.insereParSegmentos(0, 2, 3, 3);  // nodes 4, 5
  grafo.insereParSegmentos(0, 2, 4, 4);  // node 6; node 4 is the best connected
  avalia();
  std::vector<int> holders;
  for (int n : sobreviventes()) {
    if (grafo.no(n).minuciaA == 0) holders.push_back(n);
  }
  EXPECT_EQ(holders, (std::vector<int>{4}));
}

// Fills matching minutiae for the join tests: the query is the reference
// turned by rho degrees (counterclockwise on screen) about the centre of a
// 500 x 500 frame, with an extra shift for the minutiae from index 3 on.
struct ParDeMinucias {
  std::vector<Minutia> referencia;
  std::vector<Minutia> consulta;
};

// Reference minutiae lie on the line y = 250, three at 140..160 and two at 340..360. Only the last
// two get the extra shift, which moves them along x before the turn.
ParDeMinucias minuciasGiradas(double rho, int deslocamentoK) {
  const int pontos[5][2] = {{140, 250}, {150, 250}, {160, 250}, {340, 250}, {360, 250}};
  ParDeMinucias r;
  const double c = std::cos(rho * M_PI / 180), s = std::sin(rho * M_PI / 180);
  for (int i = 0; i < 5; ++i) {
    Minutia m;
    m.x = static_cast<int16_t>(pontos[i][0]);
    m.y = static_cast<int16_t>(pontos[i][1]);
    r.referencia.push_back(m);
    // reference = R(rho) (query - c) + c, so query = R(-rho) (reference - c) + c.
    const double u = pontos[i][0] - 250 - (i >= 3 ? deslocamentoK : 0), v = pontos[i][1] - 250;
    m.x = static_cast<int16_t>(std::lround(250 + u * c - v * s));
    m.y = static_cast<int16_t>(std::lround(250 + v * c + u * s));
    r.consulta.push_back(m);
  }
  return r;
}

// Rebuilds the graph from scratch. The first two calls form a three-node component over minutiae
// 0..2 and the third forms a two-node one over 3..4, so the result is 5 when uneComponentes merges
// them and 3 when it does not.
int32_t casadasAposUniao(RdGrafoCK& grafo, const ParDeMinucias& p) {
  grafo.limpa();
  grafo.insereParSegmentos(0, 0, 1, 1);
  grafo.insereParSegmentos(1, 1, 2, 2);
  grafo.insereParSegmentos(3, 3, 4, 4);
  grafo.contaVizinhosLivres();
  grafo.resolveConflitos();
  EXPECT_EQ(grafo.percorreLargura(), 2);
  EXPECT_EQ(grafo.maiorComponente(), 0);
  grafo.uneComponentes(p.referencia.data(), 5, p.consulta.data(), 5);
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  return m;
}

// Only the shift between the two groups changes, by one pixel on either side of the 100-pixel
// limit.
TEST_F(GrafoTest, ComponentsJoinBelowOneHundredPixels) {
  EXPECT_EQ(casadasAposUniao(grafo, minuciasGiradas(0, 99)), 5);   // 99^2 = 9801
  EXPECT_EQ(casadasAposUniao(grafo, minuciasGiradas(0, 100)), 3);  // 10000 is not below
}

TEST_F(GrafoTest, ComponentsJoinUnderRotation) {
  // -90 and 90 put the query centroids exactly above one another.
  for (double rho : {90.0, -90.0, 30.0, 150.0, -135.0, 75.0}) {
    // A pure rotation lets the groups join at every one of these angles, while a 150-pixel shift
    // of the second group still blocks the join.
    EXPECT_EQ(casadasAposUniao(grafo, minuciasGiradas(rho, 0)), 5) << rho;
    EXPECT_EQ(casadasAposUniao(grafo, minuciasGiradas(rho, 150)), 3) << rho;
  }
}

// Both components have two nodes; the one inserted first, over minutiae 5 and 6, becomes component
// 0.
TEST_F(GrafoTest, EqualComponentsTheFirstFoundIsTheMatch) {
  grafo.insereParSegmentos(5, 5, 6, 6);
  grafo.insereParSegmentos(1, 1, 2, 2);
  avalia();
  EXPECT_EQ(grafo.maiorComponente(), 0);
  EXPECT_EQ(grafo.no(0).minuciaA, 5);
}

// Capacities are 5 nodes and 6 edge entries; the first two calls use 4 nodes and 4 entries.
TEST(GrafoCapacidade, StopsAddingAtTheNodeAndEdgeCapacity) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdGrafoCK grafo(CapacidadesGrafo{5, 6, 10000}, &servicos, nullptr);
  EXPECT_EQ(grafo.insereParSegmentos(0, 0, 1, 1), 1);
  EXPECT_EQ(grafo.insereParSegmentos(2, 2, 3, 3), 1);
  EXPECT_EQ(grafo.insereParSegmentos(4, 4, 5, 5), 0);  // would need nodes 5 and 6
  EXPECT_EQ(grafo.insereParSegmentos(3, 3, 4, 4), 1);  // node 5, edge entries 5 and 6
  EXPECT_EQ(grafo.insereParSegmentos(0, 0, 3, 3), 0);  // no edge entry left
  EXPECT_EQ(grafo.insereParSegmentos(0, 0, 5000, 1), 0);  // minutia beyond the tables
  EXPECT_EQ(grafo.quantidadeNos(), 5);
  EXPECT_EQ(grafo.quantidadeArestas(), 6);
  // What got in forms (0,0)-(1,1) and (2,2)-(3,3)-(4,4); the larger component gives 3 minutiae and
  // 2 edges.
  grafo.contaVizinhosLivres();
  grafo.resolveConflitos();
  EXPECT_EQ(grafo.percorreLargura(), 2);
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(s, 2);
}

// 500 disjoint pairs make 1000 nodes and 500 two-node components. Labelling stops at
// kComponentesMaximos, so the last nodes keep -1, and the largest component counts 2 minutiae and
// 1 edge.
TEST(GrafoCapacidade, LabelsAtMost450Components) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdGrafoCK grafo(CapacidadesGrafo{}, &servicos, nullptr);
  for (int k = 0; k < 500; ++k) ASSERT_EQ(grafo.insereParSegmentos(2 * k, 2 * k, 2 * k + 1, 2 * k + 1), 1);
  grafo.contaVizinhosLivres();
  grafo.resolveConflitos();
  EXPECT_EQ(grafo.percorreLargura(), kComponentesMaximos);
  EXPECT_EQ(grafo.no(999).componente, -1);
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 1);
}

// An arena of 100000 bytes is too small for the default capacities. The constructor throws
// std::bad_alloc after giving back every block it took, which leaves the arena whole. A node
// capacity of 0 and null services also throw.
TEST(GrafoCapacidade, ArenaTooSmallThrowsAndReturnsItsBlocks) {
  RdMaquinaVirtualIT servicos(100000);
  EXPECT_THROW(RdGrafoCK(CapacidadesGrafo{}, &servicos, nullptr), std::bad_alloc);
  EXPECT_EQ(servicos.verificaBlocos(), 0);
  EXPECT_EQ(servicos.memoriaLivre(), 100000);
  EXPECT_THROW(RdGrafoCK(CapacidadesGrafo{0, 10, 10}, &servicos, nullptr), std::bad_alloc);
  EXPECT_THROW(RdGrafoCK(CapacidadesGrafo{}, nullptr, nullptr), std::bad_alloc);
}

// Both templates have segment 0 joining minutiae 1 and 0, and segment 1 joining 1 and 2. The edge
// (0,0)-(1,1) still finds segment 0, so the lookup accepts either order of its ends.
TEST_F(GrafoTest, ExportWritesTheMatchedComponentsWithTheirSegments) {
  RdTemplate referencia(&limites);
  RdTemplate consulta(&limites);
  for (RdTemplate* t : {&referencia, &consulta}) {
    t->minutiaCount = 8;
    t->segmentCount = 2;
    t->segments[0].a = 1;
    t->segments[0].b = 0;
    t->segments[1].a = 1;
    t->segments[1].b = 2;
  }
  // The component (0,0)-(1,1)-(2,3) is the largest, with three correspondences.
  grafo.insereParSegmentos(0, 0, 1, 1);
  grafo.insereParSegmentos(1, 1, 2, 3);  // no query segment joins 1 and 3
  grafo.insereParSegmentos(6, 6, 7, 7);  // a smaller component far away
  avalia();
  auto pares = std::make_unique<ParesCorrespondentes>();
  // Returns the number of correspondences exported.
  EXPECT_EQ(grafo.exportaPares(*pares, referencia, consulta), 3);
  EXPECT_EQ(pares->minuciasReferencia()[2], 2);
  EXPECT_EQ(pares->minuciasConsulta()[2], 3);
  EXPECT_EQ(pares->segmentosReferencia()[0], 0);
  EXPECT_EQ(pares->segmentosConsulta()[0], 0);
  EXPECT_EQ(pares->segmentosReferencia()[1], 1);
  EXPECT_EQ(pares->segmentosConsulta()[1], -1);
  EXPECT_EQ(pares->minuciasReferencia()[3], 0);  // the unmatched component is not exported
}

TEST(GrafoCapacidade, ExportStopsAt4096SegmentPairs) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  TemplateLimits limites{500, 500, 1024, 8192};
  RdGrafoCK grafo(CapacidadesGrafo{}, &servicos, &limites);
  // 150 correspondences without rivals, all joined to each other, until the
  // 20000 edge entries are used up: one component of 10000 edges.
  for (int a = 0; a < 150; ++a) {
    // 150 correspondences allow 150 x 149 / 2 = 11175 edges, but insertion stops once the 20000
    // edge entries are full, at 10000 edges.
    for (int b = a + 1; b < 150; ++b) grafo.insereParSegmentos(a, a, b, b);
  }
  EXPECT_EQ(grafo.quantidadeArestas(), 20000);
  grafo.contaVizinhosLivres();
  grafo.resolveConflitos();
  grafo.percorreLargura();
  int32_t m = 0, s = 0;
  grafo.contaCorrespondencias(&m, &s);
  EXPECT_EQ(m, 150);
  EXPECT_EQ(s, 10000);
  RdTemplate t(&limites);
  t.minutiaCount = 150;
  auto pares = std::make_unique<ParesCorrespondentes>();
  // Every slot starts at a marker, so the test can see which slots export wrote.
  for (int32_t& v : pares->valores) v = 12345;
  EXPECT_EQ(grafo.exportaPares(*pares, t, t), 150);
  EXPECT_EQ(pares->segmentosReferencia()[4095], -1);   // written: no such segment
  EXPECT_EQ(pares->valores[8192], 12345);              // nothing past the array
  EXPECT_EQ(pares->minuciasConsulta()[150], 12345);
}

}  // namespace
}  // namespace ridgel
