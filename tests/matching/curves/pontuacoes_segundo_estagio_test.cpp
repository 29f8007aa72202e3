// Scores over a result block's records: the best record, the mean of linked
// points, the drift-weighted and selected scores, the relative best record
// and the means over the records above the mean.
#include "matching/curves/pontuacoes_segundo_estagio.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

ResultadoSegundoEstagio bloco(std::initializer_list<RegistroCandidato> registros) {
  ResultadoSegundoEstagio r;
  int i = 0;
  for (const RegistroCandidato& c : registros) r.registros[i++] = c;
  r.numeroRegistros = 2;
  return r;
}

RegistroCandidato registro(int ligados, int concordantes, int discordantes, int emDuas = 0) {
  RegistroCandidato c;
  c.pontosLigados = ligados;
  c.distanciasConcordantes = concordantes;
  c.distanciasDiscordantes = discordantes;
  c.divisoesEmDuas = emDuas;
  return c;
}

TEST(PontuacoesSegundoEstagio, BestRecordAndMean) {
  ResultadoSegundoEstagio vazio;
  EXPECT_EQ(melhorRegistro(vazio), nullptr);
  EXPECT_DOUBLE_EQ(mediaPontosLigados(vazio), 0);
  EXPECT_DOUBLE_EQ(pontuacaoComDeriva(vazio, 50), -1);
  const ResultadoSegundoEstagio r = bloco({registro(400, 0, 0), registro(800, 0, 0), registro(800, 1, 0)});
  EXPECT_EQ(melhorRegistro(r), &r.registros[1]) << "the first of equals";
  EXPECT_DOUBLE_EQ(mediaPontosLigados(r), 2000.0 / 3);
}

TEST(PontuacoesSegundoEstagio, DriftAndSelectedScores) {
  const ResultadoSegundoEstagio r =
      bloco({registro(1000, 1300, 100, 1), registro(900, 7000, 0), registro(100, 9000, 0)});
  EXPECT_DOUBLE_EQ(pontuacaoComDeriva(r, 100), 1.0) << "a full count needs no ridges";
  EXPECT_DOUBLE_EQ(pontuacaoComDeriva(r, 30), 0.3 + 1200.0 / 6000 - 0.02);
  // Records 0 and 1 qualify (over three quarters of 1000); record 1's
  // agreement is capped at 1.
  EXPECT_DOUBLE_EQ(pontuacaoSelecionada(r, 30), 0.3 + 1.0);
  EXPECT_DOUBLE_EQ(pontuacaoSelecionada(bloco({registro(499, 6000, 0)}), 30), 0.3);
  EXPECT_DOUBLE_EQ(pontuacaoSelecionada(bloco({registro(600, 0, 0, 50)}), 30), 0.0);
}

TEST(PontuacoesSegundoEstagio, RelativeScoresOverTheBetterRecords) {
  ResultadoSegundoEstagio r = bloco({registro(800, 300, 100), registro(701, 100, 0), registro(700, 100, 0)});
  const RegistroCandidato* melhor = melhorRegistroRelativo(r);
  EXPECT_EQ(melhor, &r.registros[1]);
  EXPECT_DOUBLE_EQ(r.melhorPontuacao, 0.3);
  // Mean of linked points 733.67: only record 0 of the first four is above.
  EXPECT_DOUBLE_EQ(diferencaRelativaDistancias(r), 200.0 / 300 * 0.3);
  EXPECT_DOUBLE_EQ(mediaPenalidades(r), 0);
  r.registros[0].derivaPequena = 1;
  r.registros[0].derivaGrande = 3;
  EXPECT_DOUBLE_EQ(diferencaRelativaDeriva(r), -2.0 / 3 * 0.3);
  EXPECT_DOUBLE_EQ(diferencaRelativaDistancias(ResultadoSegundoEstagio()), 0);
}

}  // namespace
}  // namespace ridgel
