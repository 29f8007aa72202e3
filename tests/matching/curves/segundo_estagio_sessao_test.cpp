// The second stage inside the session: templates stored with their ridge
// polylines (format 3) earn a ridge bonus that can turn a borderline score
// into a match, under both the match-pairs and the every-pair rules.
#include <gtest/gtest.h>

#include <vector>

#include "features/formats/serializador_template.h"
#include "matching/curves/curve_templates.h"
#include "matching/segment/rd_identificador_v1.h"
#include "matching/synthetic_fingerprints.h"
#include "matching/session/rd_sessao_identificacao.h"

namespace ridgel::test {
namespace {

std::vector<unsigned char> bytesComCristas(int dx, int dy) {
  RdTemplate t(&kLimitesCurvas);
  const auto linhas = cristasOnduladas(8, 10, dx, dy);
  acrescentaPolilinhas(t, linhas);
  minuciasNasPontas(t, linhas);
  t.geraSegmentosPadrao();
  std::vector<unsigned char> b(65536);
  int tamanho = static_cast<int>(b.size());
  if (t.serializaFormato(b.data(), &tamanho, kFormat3) == nullptr) return {};
  b.resize(static_cast<size_t>(tamanho));
  return b;
}

class SegundoEstagioSessao : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(referencia.empty());
    ASSERT_FALSE(consulta.empty());
    RdSessaoIdentificacao padrao(nullptr, nullptr, &kLimitesCurvas, 256);
    padrao.verifica(referencia.data(), consulta.data(), &pontos);
    EXPECT_EQ(padrao.bonusSegundoEstagio(), 0) << "the shipped sets never run it";
    ASSERT_GT(pontos, 1);
  }
  std::vector<unsigned char> referencia = bytesComCristas(0, 0);
  std::vector<unsigned char> consulta = bytesComCristas(6, -3);
  int32_t pontos = 0;
};

TEST_F(SegundoEstagioSessao, RidgeBonusTurnsABorderlineScoreIntoAMatch) {
  const int32_t s = pontos;
  ParametrosIdentificador v = parametrosVerificacaoPadrao;
  v.limiarSegundoEstagio = 1;
  v.limiarDecisao = s + 1;
  RdSessaoIdentificacao sessao(nullptr, &v, &kLimitesCurvas, 256);
  EXPECT_EQ(sessao.verifica(referencia.data(), consulta.data(), &pontos), kResultadoCasou);
  EXPECT_GT(sessao.bonusSegundoEstagio(), 1);
  EXPECT_EQ(pontos, s + sessao.bonusSegundoEstagio());

  // Identification paints the prepared reference once and reuses it.
  ParametrosIdentificador i = v;
  RdSessaoIdentificacao identificacao(&i, nullptr, &kLimitesCurvas, 256);
  ASSERT_EQ(identificacao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_EQ(identificacao.identifica(consulta.data(), &pontos), kResultadoCasou) << vez;
    EXPECT_GT(identificacao.bonusSegundoEstagio(), 1) << vez;
  }
}

TEST_F(SegundoEstagioSessao, EveryPairRuleFindsTheSameRidges) {
  ParametrosIdentificador v = parametrosVerificacaoPadrao;
  v.minuciasTodosPares = 16;
  v.limiarDecisao = 1000;
  RdSessaoIdentificacao sessao(nullptr, &v, &kLimitesCurvas, 256);
  EXPECT_EQ(sessao.verifica(referencia.data(), consulta.data(), &pontos), kResultadoNaoCasou);
  EXPECT_GT(sessao.bonusSegundoEstagio(), 1);
}

// The graph rule evaluates the whole unfiltered candidate list of two large
// templates: the graph stops at its capacities and the pairs at theirs.
TEST(SegundoEstagio, GraphRuleOnTheUnfilteredCandidates) {
  const Dedo a = geraDedo(11, 100, 12, 60, 440), b = geraDedo(12, 100, 12, 60, 440);
  ParametrosIdentificador v = parametrosVerificacaoPadrao;
  v.limiarDecisao = 200;
  v.minuciasGrafoPares = 100;
  RdSessaoIdentificacao sessao(nullptr, &v, &kLimitesSinteticos, 256);
  int32_t pontos = 0;
  EXPECT_EQ(sessao.verifica(bytesDoDedo(a).data(), bytesDoDedo(b).data(), &pontos),
            kResultadoNaoCasou);
  EXPECT_GT(sessao.identificador().listaCandidatos().quantidade(), 1000);
  EXPECT_EQ(sessao.bonusSegundoEstagio(), 0) << "no ridges, no bonus";
}

}  // namespace
}  // namespace ridgel::test
