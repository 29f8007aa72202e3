// Segment matcher, second half: the fixed-point translations of a rotation
// peak, the rotation, distance and connection filters, and a template
// matched against itself.
#include <gtest/gtest.h>

#include <vector>

#include "matching/segment/rd_identificador_v1.h"
#include "matching/services/rd_maquina_virtual_it.h"
#include "matching/session/rd_sessao_identificacao.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

class FiltrosTest : public testing::Test {
 protected:
  // A template of the given minutiae and segments (no geometry needed).
  static void monta(RdTemplate& t, const std::vector<std::pair<int, int>>& pontos,
                    const std::vector<std::pair<int, int>>& segmentos) {
    for (const auto& p : pontos) {
      Minutia m;
      m.x = static_cast<int16_t>(p.first);
      m.y = static_cast<int16_t>(p.second);
      t.minutiae[t.minutiaCount++] = m;
    }
    for (const auto& s : segmentos) {
      Segment seg;
      seg.a = static_cast<uint16_t>(s.first);
      seg.b = static_cast<uint16_t>(s.second);
      t.segments[t.segmentCount++] = seg;
    }
  }

  RdMaquinaVirtualIT servicos{kArenaPadrao};
  RdIdentificadorV1 matcher{&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesSinteticos};
  RdTemplate r{&kLimitesSinteticos};
  RdTemplate q{&kLimitesSinteticos};
  ListaParesSegmentos lista{64};
};

// Query points 200 px below and above the centre (250, 250). At 30 degrees
// the fixed-point sine is 127 (the table's sine is just below 0.5) and the
// turned points are floored: (349, 422) and (150, 77). With a sine of 128,
// or truncation toward zero, tx would come out 0.
TEST_F(FiltrosTest, TranslationsUseEightBitFixedPointAndFloor) {
  monta(q, {{250, 450}, {250, 50}}, {{0, 1}});
  monta(r, {{350, 422}, {151, 77}}, {{0, 1}});
  lista.adiciona(0, 0, 0, 30);
  EXPECT_EQ(matcher.calculaTranslacoes(lista, r, q, 30), 0);
  ASSERT_EQ(lista.quantidade(), 1);
  EXPECT_EQ(lista[0].tx, 1);
  EXPECT_EQ(lista[0].ty, 0);
  EXPECT_EQ(matcher.grade().valor(1, 0), 1);
  // At 90 degrees: cosine 0, sine 256.
  EXPECT_EQ(matcher.calculaTranslacoes(lista, r, q, 90), 0);
  EXPECT_EQ(lista[0].tx, 0);  // ((350 - 450) + (151 - 50)) / 2
  EXPECT_EQ(lista[0].ty, 0);  // ((422 - 250) + (77 - 250)) / 2
  // Beyond translacaoMaxima2 the pair goes.
  ParametrosIdentificador p = parametrosVerificacaoPadrao;
  p.translacaoMaxima2 = 1;
  matcher.defineParametros(p);
  EXPECT_EQ(matcher.calculaTranslacoes(lista, r, q, 30), 1);
  EXPECT_EQ(lista.quantidade(), 0);
}

TEST_F(FiltrosTest, RotationFilterWrapsAroundTheCircle) {
  ParametrosIdentificador p = parametrosVerificacaoPadrao;
  p.toleranciaPicoRotacao = 16;
  matcher.defineParametros(p);
  const int16_t rotacoes[] = {170, -170, 20, 164, 163, -180};
  for (int16_t k = 0; k < 6; ++k) lista.adiciona(k, k, 0, rotacoes[k]);
  EXPECT_EQ(matcher.filtraRotacao(lista, 180), 2);  // 20 and 163 are 160 and 17 away
  std::vector<int> ficou;
  for (int32_t i = 0; i < lista.quantidade(); ++i) ficou.push_back(lista[i].rotacao);
  EXPECT_EQ(ficou, (std::vector<int>{170, -170, -180, 164}));  // the last pair moves in
}

TEST_F(FiltrosTest, DistanceFilterKeepsTheBoundary) {
  lista.adicionaCompleto(0, 0, 0, 0, 30, 40);   // 50^2 = 2500 from the origin
  lista.adicionaCompleto(1, 1, 0, 0, 44, 0);    // 1936
  lista.adicionaCompleto(2, 2, 0, 0, 20, 40);   // 2000: kept
  EXPECT_EQ(matcher.filtraDistanciaTranslacao(lista, 0, 0), 1);  // distance 2000 by default
  EXPECT_EQ(lista.quantidade(), 2);
  EXPECT_EQ(lista[0].segmentoA, 2);
}

// P shares its reference minutia 0 with P3 and its query minutia 0 with P4;
// P3 and P4 connect to nothing else. Once their counts are withdrawn, P has
// no connection left and is removed.
TEST_F(FiltrosTest, ConnectionThroughUnconnectedPairsDoesNotCount) {
  monta(r, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}}, {{0, 1}, {0, 2}, {3, 4}});
  monta(q, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}, {70, 10}, {80, 10}},
        {{0, 1}, {5, 6}, {0, 7}});
  lista.adiciona(0, 0, 0, 0);  // P
  lista.adiciona(1, 1, 0, 0);  // P3
  lista.adiciona(2, 2, 0, 0);  // P4
  HistogramaRotacao h;
  h.limpa();
  h.vota(0);
  h.vota(0);
  h.vota(0);
  EXPECT_EQ(matcher.filtraConexoesRotacao(lista, r, q, h), 1);
  for (int32_t i = 0; i < lista.quantidade(); ++i) EXPECT_NE(lista[i].segmentoA, 0);
  EXPECT_EQ(h.valor(0), 2) << "the removed pair's vote is withdrawn";
  EXPECT_EQ(h.total(), 2);
}

TEST(Autocomparacao, ATemplateMatchesItself) {
  const auto bytes = bytesDoDedo(geraDedo(123, 35));
  RdSessaoIdentificacao sessao(nullptr, nullptr, &kLimitesSinteticos, 256);
  int32_t pontos = 0;
  EXPECT_EQ(sessao.verifica(bytes.data(), bytes.data(), &pontos), kResultadoCasou);
  EXPECT_EQ(sessao.logVerificacao().rotacao, 0);
  EXPECT_EQ(sessao.logVerificacao().minuciasCasadas, 35);
  ASSERT_EQ(sessao.preparaIdentificacao(bytes.data()), kResultadoPronto);
  EXPECT_EQ(sessao.identifica(bytes.data(), &pontos), kResultadoCasou);
  EXPECT_EQ(sessao.logIdentificacao().translacaoX, 0);
  EXPECT_EQ(sessao.logIdentificacao().translacaoY, 0);
}

TEST(Autocomparacao, EmptyTemplatesScoreZero) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdIdentificadorV1 matcher(&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesSinteticos);
  RdTemplate vazio(&kLimitesSinteticos);
  auto cheio = templateDoDedo(geraDedo(8, 30));
  matcher.preparaReferencia(*cheio, 180, true);
  EXPECT_EQ(matcher.identificaImpressao(*cheio, vazio), 0);
  EXPECT_EQ(matcher.identificaImpressao(vazio, *cheio), 0);
  EXPECT_FALSE(matcher.paresDoMelhorPasso());
  EXPECT_EQ(matcher.identificaImpressaoPreparada(*cheio, vazio), 0);
  EXPECT_EQ(matcher.verificaImpressao(*cheio, *cheio), 0);
  EXPECT_EQ(matcher.identificaImpressaoLatente(*cheio, *cheio), 0);
}

}  // namespace
}  // namespace ridgel::test
