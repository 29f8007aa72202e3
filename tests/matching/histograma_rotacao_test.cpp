// Rotation histogram: wrap-around of votes and of the peak search, peak
// exclusion, and bins that do not wrap on dense templates.
#include <gtest/gtest.h>

#include "matching/segment/histograma_rotacao.h"

namespace ridgel {
namespace {

TEST(HistogramaRotacao, PlusAndMinus180ShareOneBin) {
  HistogramaRotacao h;
  h.limpa();
  h.vota(180);
  h.vota(-180);
  h.vota(540);
  EXPECT_EQ(h.valor(180), 3);
  EXPECT_EQ(h.menorVotado(), 180);
  EXPECT_EQ(h.maiorVotado(), 180);
  h.vota(-179);
  EXPECT_EQ(h.valor(181), 1);
  EXPECT_EQ(h.total(), 4);
}

TEST(HistogramaRotacao, WithdrawingAnEmptyBinStillLowersTheTotal) {
  HistogramaRotacao h;
  h.limpa();
  h.vota(10);
  h.retira(20);
  EXPECT_EQ(h.total(), 0);
  EXPECT_EQ(h.valor(10), 1);
  EXPECT_EQ(h.valor(20), 0);
}

TEST(HistogramaRotacao, PeakAtMinus179FoundAcrossTheWrap) {
  HistogramaRotacao h;
  h.limpa();
  h.vota(-179);
  h.vota(-179);
  h.vota(180);
  h.vota(50);
  int32_t rotacao = 0, bruta = 0, suavizada = 0;
  h.procuraPico(&rotacao, &bruta, &suavizada, 0);
  EXPECT_EQ(rotacao, -179);
  EXPECT_EQ(bruta, 2);
  EXPECT_EQ(suavizada, 2 * 3 + 1 * 2);  // the vote at 180 is its left neighbour
}

TEST(HistogramaRotacao, LaterPeaksSkipFiveDegreesAroundEarlierOnes) {
  HistogramaRotacao h;
  h.limpa();
  for (int i = 0; i < 10; ++i) h.vota(20);
  for (int i = 0; i < 8; ++i) h.vota(24);  // 4 degrees away
  for (int i = 0; i < 3; ++i) h.vota(-60);
  int32_t rotacao = 0, bruta = 0, suavizada = 0;
  h.procuraPico(&rotacao, &bruta, &suavizada, 0);
  EXPECT_EQ(rotacao, 20);
  EXPECT_EQ(suavizada, 30);
  // 24 (smoothed 24) lies within 5 degrees of 20: the lower peak at -60 is next.
  h.procuraPico(&rotacao, &bruta, &suavizada, 1);
  EXPECT_EQ(rotacao, -60);
  EXPECT_EQ(suavizada, 9);
  // The scan covers the voted range -60..24 only; with 15..25 and -65..-55
  // excluded, the first position left (-54, nothing near it) is the third.
  h.procuraPico(&rotacao, &bruta, &suavizada, 2);
  EXPECT_EQ(rotacao, -54);
  EXPECT_EQ(bruta, 0);
  EXPECT_EQ(suavizada, 0);
}

TEST(HistogramaRotacao, EmptyHistogramHasNoPeak) {
  HistogramaRotacao h;
  h.limpa();
  int32_t rotacao = 7, bruta = 7, suavizada = 7;
  h.procuraPico(&rotacao, &bruta, &suavizada, 0);
  EXPECT_EQ(suavizada, -1);
}

TEST(HistogramaRotacao, BinsHoldMoreThan32767Votes) {
  HistogramaRotacao h;
  h.limpa();
  for (int i = 0; i < 40000; ++i) h.vota(-3);
  int32_t rotacao = 0, bruta = 0, suavizada = 0;
  h.procuraPico(&rotacao, &bruta, &suavizada, 0);
  EXPECT_EQ(rotacao, -3);
  EXPECT_EQ(bruta, 40000);
  EXPECT_EQ(suavizada, 120000);
  HistogramaRotacao copia;
  h.copia(copia);
  EXPECT_EQ(copia.valor(-3), 40000);
  EXPECT_EQ(copia.total(), 40000);
}

}  // namespace
}  // namespace ridgel
