// Pair list: refusal rules, removal, sort orders and rotation windows.
#include <gtest/gtest.h>

#include <vector>

#include "matching/segment/lista_pares_segmentos.h"

namespace ridgel {
namespace {

// adiciona compares a new pair only with the last one stored. The same segment pair is refused
// even with another direction and rotation, but it is accepted again once a different pair sits in
// between.
TEST(ListaParesSegmentos, RefusesWhenFullOrRepeatingTheLastPair) {
  ListaParesSegmentos lista(3);
  EXPECT_TRUE(lista.adiciona(1, 2, 0, 10));
  EXPECT_FALSE(lista.adiciona(1, 2, 1, -10));  // same segments as the last pair
  EXPECT_TRUE(lista.adiciona(1, 3, 0, 10));
  EXPECT_TRUE(lista.adiciona(1, 2, 0, 10));  // another pair in between
  EXPECT_TRUE(lista.cheia());
  // A full list refuses both forms: adiciona returns false, adicionaCompleto returns 0, and the
  // count stays at the capacity.
  EXPECT_FALSE(lista.adiciona(7, 7, 0, 0));
  EXPECT_EQ(lista.adicionaCompleto(7, 7, 0, 0, 1, 1), 0);
  EXPECT_EQ(lista.quantidade(), 3);
  // adiciona stores no translation, so tx stays zero; adicionaCompleto takes tx and ty as its last
  // two arguments.
  EXPECT_EQ(lista[0].tx, 0);

  // A capacity of zero is accepted, and such a list refuses every pair.
  ListaParesSegmentos vazia(0);
  EXPECT_EQ(vazia.capacidade(), 0);
  EXPECT_FALSE(vazia.adiciona(0, 0, 0, 0));
}

TEST(ListaParesSegmentos, RemovalForms) {
  ListaParesSegmentos lista(8);
  for (int16_t i = 0; i < 5; ++i) lista.adiciona(i, i, 0, i);
  // removePar moves the last pair into the hole, so 0, 1, 2, 3, 4 becomes 0, 4, 2, 3.
  EXPECT_EQ(lista.removePar(1, 1), 1);  // last moved in
  EXPECT_EQ(lista[1].segmentoA, 4);
  EXPECT_EQ(lista.removePar(9, 9), 0);
  // removeIndice shifts the rest down instead, so 0, 4, 2, 3 becomes 4, 2, 3.
  EXPECT_EQ(lista.removeIndice(0), 1);  // order kept
  EXPECT_EQ(lista[0].segmentoA, 4);
  EXPECT_EQ(lista[1].segmentoA, 2);
  // With three pairs left, index 3 is past the end; it and -1 remove nothing.
  EXPECT_EQ(lista.removeIndice(3), 0);
  EXPECT_EQ(lista.removeIndice(-1), 0);
  EXPECT_EQ(lista.quantidade(), 3);
}

TEST(ListaParesSegmentos, SortOrdersAreTotal) {
  ListaParesSegmentos lista(8);
  lista.adicionaCompleto(2, 1, 0, 30, 0, 0);
  lista.adicionaCompleto(1, 5, 0, -20, 0, 0);
  lista.adicionaCompleto(1, 2, 1, 30, 0, 0);
  lista.adicionaCompleto(1, 2, 0, 5, 0, 0);
  lista.ordena(kOrdenaPorSegmentos);
  std::vector<int> r;
  // Packs segmentoA, segmentoB and invertido as digits. The result 120, 121, 150, 210 means the
  // list is ordered by segmentoA, then segmentoB, then invertido.
  for (int i = 0; i < 4; ++i) r.push_back(lista[i].segmentoA * 100 + lista[i].segmentoB * 10 + lista[i].invertido);
  EXPECT_EQ(r, (std::vector<int>{120, 121, 150, 210}));
  // The query segment comes first here: segmentoB 1 leads and 5 ends the list.
  lista.ordena(kOrdenaPorConsulta);
  EXPECT_EQ(lista[0].segmentoB, 1);
  EXPECT_EQ(lista[3].segmentoB, 5);
  // Rotation ascends; the two pairs at 30 tie and are split by segmentoA.
  lista.ordena(kOrdenaPorRotacao);
  EXPECT_EQ(lista[0].rotacao, -20);
  EXPECT_EQ(lista[1].rotacao, 5);
  EXPECT_EQ(lista[2].segmentoA, 1);  // ties by the other fields
  EXPECT_EQ(lista[3].segmentoA, 2);
}

TEST(ListaParesSegmentos, CopyIsBoundedByTheDestination) {
  ListaParesSegmentos origem(6);
  for (int16_t i = 0; i < 6; ++i) origem.adiciona(i, i, 0, 0);
  ListaParesSegmentos pequena(4);
  // copiaPara stops at the destination's capacity, taking 4 of the 6 pairs.
  origem.copiaPara(pequena);
  EXPECT_EQ(pequena.quantidade(), 4);
  // The window copy replaces what the destination held rather than appending to it. Index 2 holds
  // segment 0 from the window, not segment 2 from the earlier copy.
  origem.copiaJanela(4, 2, pequena);  // wraps: 4, 5, 0, 1
  ASSERT_EQ(pequena.quantidade(), 4);
  EXPECT_EQ(pequena[2].segmentoA, 0);
}

TEST(ListaParesSegmentos, WindowsTakeTheBestPositionAfterTheFirstOpening) {
  ListaParesSegmentos lista(64);
  ListaParesSegmentos janela(64);
  lista.defineJanelas(3, kLarguraJanelaPadrao, 2);
  // 3 pairs at 10 degrees, 5 at 12, 1 at 100, 4 at 179 and -179.
  int16_t s = 0;
  // Every pair gets its own segment number s, so no two consecutive pairs repeat and adiciona
  // accepts all thirteen.
  for (int i = 0; i < 3; ++i, ++s) lista.adiciona(s, s, 0, 10);
  for (int i = 0; i < 5; ++i, ++s) lista.adiciona(s, s, 0, 12);
  // The comma operator advances s after the single pair at 100.
  lista.adiciona(s, s, 0, 100), ++s;
  for (int i = 0; i < 2; ++i, ++s) lista.adiciona(s, s, 0, 179);
  for (int i = 0; i < 2; ++i, ++s) lista.adiciona(s, s, 0, -179);
  // preparaJanelas runs once all pairs are in; after it, proximaJanela hands out the windows one
  // at a time into janela.
  lista.preparaJanelas();

  int32_t rotacao = 0;
  // The window centred on -180 reaches 178..-178 around the circle: 4 pairs.
  ASSERT_EQ(lista.proximaJanela(&rotacao, janela), 1);
  EXPECT_EQ(rotacao, -180);
  EXPECT_EQ(janela.quantidade(), 4);
  ASSERT_EQ(lista.proximaJanela(&rotacao, janela), 1);
  EXPECT_EQ(rotacao, 10);  // opens at 8; 10, 11 and 12 hold 8 pairs: the first wins
  EXPECT_EQ(janela.quantidade(), 8);
  ASSERT_EQ(lista.proximaJanela(&rotacao, janela), 1);
  EXPECT_EQ(rotacao, 179);  // 177..-179 across the wrap
  EXPECT_EQ(janela.quantidade(), 4);
  // After three windows none is left, and the single pair at 100 has appeared in none of them.
  EXPECT_EQ(lista.proximaJanela(&rotacao, janela), 0);
}

}  // namespace
}  // namespace ridgel
