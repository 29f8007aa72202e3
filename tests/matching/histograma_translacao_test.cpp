// Translation grid: cell mapping, votes outside the grid, the weighted peak
// and bounds that start over at every clear.
#include <gtest/gtest.h>

#include "matching/segment/histograma_translacao.h"

namespace ridgel {
namespace {

// Bundles the four outputs of procuraPico so each test reads the peak as one value; every field
// starts at zero.
struct Pico {
  int32_t tx = 0, ty = 0, bruta = 0, ponderada = 0;
};

// Runs procuraPico on a const grid and returns its coordinates, raw count and weighted count
// together.
Pico pico(const HistogramaTranslacao& g) {
  Pico p;
  g.procuraPico(&p.tx, &p.ty, &p.bruta, &p.ponderada);
  return p;
}

// A half-width of 500 spans -500..499 on each axis in 10-pixel cells, so 1000 / 10 = 100 rows and
// columns. valor takes pixel coordinates and reads the cell that holds them: (0, 0) and (9, 9)
// share the cell that (5, 5) reads, while (-1, 0) falls in the cell that starts at -10.
TEST(HistogramaTranslacao, CellsAreTenPixelsFromMinusMax) {
  HistogramaTranslacao g(500, 500);
  EXPECT_EQ(g.linhas(), 100);
  EXPECT_EQ(g.colunas(), 100);
  g.vota(0, 0);
  g.vota(9, 9);
  g.vota(-1, 0);
  EXPECT_EQ(g.valor(5, 5), 2);
  EXPECT_EQ(g.valor(-10, 0), 1);
  EXPECT_EQ(g.total(), 3);
}

TEST(HistogramaTranslacao, VotesOutsideTheGridAreSkipped) {
  HistogramaTranslacao g(500, 500);
  // Each translation lies outside -500..499 on at least one axis, so none reaches a cell or the
  // total. An empty grid reports a weighted peak of -1.
  const int32_t fora[][2] = {{500, 0}, {0, 500}, {-501, 0}, {0, -505}, {30000, -30000}};
  for (const auto& t : fora) g.vota(t[0], t[1]);
  EXPECT_EQ(g.total(), 0);
  EXPECT_EQ(pico(g).ponderada, -1);
  g.vota(499, -500);  // the last row, the first column
  EXPECT_EQ(g.valor(499, -500), 1);
  const Pico p = pico(g);
  // The peak reports the cell's lower corner, so 499 comes back as 490. A lone vote with no
  // neighbours weighs 3.
  EXPECT_EQ(p.tx, 490);
  EXPECT_EQ(p.ty, -500);
  EXPECT_EQ(p.ponderada, 3);
}

// Neighbour cells add their raw counts to three times the cell's own count. (30, 40) sits
// diagonally to (20, 30) and still adds 1, while the vote at (-200, 100) is too far away to touch
// either candidate.
TEST(HistogramaTranslacao, PeakWeighsNeighbours) {
  HistogramaTranslacao g(500, 500);
  for (int i = 0; i < 4; ++i) g.vota(20, 30);
  for (int i = 0; i < 3; ++i) g.vota(30, 30);
  g.vota(30, 40);
  g.vota(-200, 100);
  const Pico p = pico(g);
  // (20, 30): 3 x 4 + 3 + 1 = 16 beats (30, 30): 3 x 3 + 4 + 1 = 14.
  EXPECT_EQ(p.tx, 20);
  EXPECT_EQ(p.ty, 30);
  EXPECT_EQ(p.bruta, 4);
  EXPECT_EQ(p.ponderada, 16);
}

TEST(HistogramaTranslacao, SingleCellIsAPeak) {
  // A query identical to the reference votes every pair into one cell.
  HistogramaTranslacao g(500, 500);
  for (int i = 0; i < 300; ++i) g.vota(0, 0);
  const Pico p = pico(g);
  EXPECT_EQ(p.tx, 0);
  EXPECT_EQ(p.ty, 0);
  EXPECT_EQ(p.bruta, 255);  // cells saturate
  EXPECT_EQ(p.ponderada, 765);
  // The total still counts every vote, 300, after the cell has stopped at 255.
  EXPECT_EQ(g.total(), 300);
}

// Votes cast before limpa must leave no trace, either in the cells or in anything the peak search
// keeps, so the reused grid has to agree with a fresh one.
TEST(HistogramaTranslacao, PeakDependsOnlyOnVotesSinceTheLastClear) {
  HistogramaTranslacao limpo(500, 500);
  HistogramaTranslacao usado(500, 500);
  for (int i = 0; i < 5; ++i) usado.vota(-400, 400);
  usado.vota(300, -300);
  usado.limpa();
  for (HistogramaTranslacao* g : {&limpo, &usado}) {
    g->vota(10, 10);
    g->vota(10, 10);
    g->vota(20, 10);
  }
  const Pico a = pico(limpo);
  const Pico b = pico(usado);
  EXPECT_EQ(a.tx, b.tx);
  EXPECT_EQ(a.ty, b.ty);
  EXPECT_EQ(a.ponderada, b.ponderada);
  // 3 x 2 for the cell at (10, 10) plus 1 from its neighbour at (20, 10).
  EXPECT_EQ(a.ponderada, 7);
}

// Each withdrawal lowers the total even when no cell loses a vote. One on an empty cell and one
// off the grid take the total from 1 to -1, while the voted cell keeps its 1.
TEST(HistogramaTranslacao, WithdrawingAnEmptyCellStillLowersTheTotal) {
  HistogramaTranslacao g(500, 500);
  g.vota(0, 0);
  g.retira(100, 100);
  g.retira(100000, 0);
  EXPECT_EQ(g.total(), -1);
  EXPECT_EQ(g.valor(0, 0), 1);
  EXPECT_EQ(g.valorPonderado(50, 50), 2);
  EXPECT_EQ(g.valorPonderado(49, 50), 3);  // the cell below weighs 3
}

}  // namespace
}  // namespace ridgel
