// The second stage inside the session: templates stored with their ridge
// polylines (format 3) earn a ridge bonus that can turn a borderline score
// into a match, under both the match-pairs and the every-pair rules, and an
// identification gives each candidate the same result whatever candidates
// were compared before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "features/formats/serializador_template.h"
#include "matching/curves/curve_templates.h"
#include "matching/segment/rd_identificador_v1.h"
#include "matching/synthetic_fingerprints.h"
#include "matching/session/rd_sessao_identificacao.h"

namespace ridgel::test {
namespace {

// Wavy ridges shifted by (dx, dy), stored with their polylines (format 3);
// `contrarias` draws every ridge from right to left.
std::vector<unsigned char> bytesComCristas(int dx, int dy, bool contrarias = false) {
  RdTemplate t(&kLimitesCurvas);
  auto linhas = cristasOnduladas(8, 10, dx, dy);
  if (contrarias) {
    for (Polilinha& l : linhas) std::reverse(l.begin(), l.end());
  }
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

// What identifying one candidate gave.
struct Identificacao {
  int32_t resultado;
  int32_t pontos;
  int32_t bonus;
  bool operator==(const Identificacao& o) const {
    return resultado == o.resultado && pontos == o.pontos && bonus == o.bonus;
  }
};

// Prepares `referencia` in a new session, identifies the candidates
// `antes` and then `alvo`, and gives what `alvo` got.
Identificacao identificaApos(const ParametrosIdentificador& parametros,
                             const std::vector<unsigned char>& referencia,
                             const std::vector<const std::vector<unsigned char>*>& antes,
                             const std::vector<unsigned char>& alvo) {
  RdSessaoIdentificacao sessao(&parametros, nullptr, &kLimitesCurvas, 256);
  EXPECT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  int32_t pontos = 0;
  for (const auto* candidato : antes) sessao.identifica(candidato->data(), &pontos);
  const int32_t resultado = sessao.identifica(alvo.data(), &pontos);
  return {resultado, pontos, sessao.bonusSegundoEstagio()};
}

// Candidates whose ridges run the other way turn the prepared reference's
// ridge sides round while they are compared. Whatever rule starts the
// second stage, each candidate gets the same result after all the
// candidates (itself included) as when it is compared first.
TEST(SegundoEstagio, IdentificationDoesNotDependOnThePreviousCandidates) {
  const std::vector<unsigned char> referencia = bytesComCristas(0, 0);
  const std::vector<std::vector<unsigned char>> candidatos = {
      bytesComCristas(6, -3), bytesComCristas(6, -3, true), bytesComCristas(-4, 5, true),
      bytesComCristas(2, 1)};
  std::vector<const std::vector<unsigned char>*> todos;
  for (const auto& c : candidatos) {
    ASSERT_FALSE(c.empty());
    todos.push_back(&c);
  }

  ParametrosIdentificador regras[4];
  for (ParametrosIdentificador& p : regras) p = parametrosIdentificacaoPadrao;
  regras[0].limiarSegundoEstagio = 1;
  regras[1].minuciasTodosPares = 16;
  regras[2].minuciasListaPares = 16;
  regras[3].minuciasGrafoPares = 16;
  for (int regra = 0; regra < 4; ++regra) {
    for (size_t alvo = 0; alvo < candidatos.size(); ++alvo) {
      SCOPED_TRACE(::testing::Message() << "rule " << regra + 1 << ", candidate " << alvo);
      const Identificacao primeiro = identificaApos(regras[regra], referencia, {}, candidatos[alvo]);
      const Identificacao depois = identificaApos(regras[regra], referencia, todos, candidatos[alvo]);
      EXPECT_TRUE(depois == primeiro)
          << "first: " << primeiro.resultado << " " << primeiro.pontos << " (+" << primeiro.bonus
          << "), after: " << depois.resultado << " " << depois.pontos << " (+" << depois.bonus
          << ")";
    }
  }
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
