// Result logs: what limpa keeps and the printed statistics.
#include <gtest/gtest.h>

#include <string>

#include "matching/segment/resultados_log.h"
#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {
namespace {

// The address of a static int, a non-null marker compared by value and never dereferenced here.
RdGrafoCK* grafoFicticio() {
  static int marca;
  return reinterpret_cast<RdGrafoCK*>(&marca);
}

TEST(ResultadosLog, ClearKeepsOrDropsTheGraphByRoad) {
  RdVerificaLog verifica;
  RdIdentificaLog identifica;
  RdIdentificaLatenteLog latente;
  // limpa zeroes the score and matched counts of all three logs; only the verification log keeps
  // its graph pointer, while the identification and latent logs drop it to null.
  for (RdResultadosLog* log : {static_cast<RdResultadosLog*>(&verifica),
                               static_cast<RdResultadosLog*>(&identifica),
                               static_cast<RdResultadosLog*>(&latente)}) {
    log->grafo = grafoFicticio();
    log->pontuacao = 9;
    log->minuciasCasadas = 4;
    log->limpa();
    EXPECT_EQ(log->pontuacao, 0);
    EXPECT_EQ(log->minuciasCasadas, 0);
  }
  // Filter counters are cleared as well.
  verifica.filtradosConexao1 = 3;
  verifica.limpa();
  EXPECT_EQ(verifica.filtradosConexao1, 0);
  EXPECT_EQ(verifica.grafo, grafoFicticio());
  EXPECT_EQ(identifica.grafo, nullptr);
  EXPECT_EQ(latente.grafo, nullptr);
}

TEST(ResultadosLog, PublishesThroughTheServicesOnly) {
  RdIdentificaLog semSaida;
  testing::internal::CaptureStdout();
  // A log built without services prints nothing.
  semSaida.publica(kHandleConsole);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  RdMaquinaVirtualIT mv(64);
  // With services the statistics reach the console; the identification log prints no RT filter
  // line.
  RdIdentificaLog log(&mv);
  log.rotacao = -12;
  log.translacaoX = 3;
  log.translacaoY = -40;
  log.pontuacao = 25;
  log.filtradosConexao3 = 7;
  testing::internal::CaptureStdout();
  log.publica(kHandleConsole);
  const std::string texto = testing::internal::GetCapturedStdout();
  EXPECT_NE(texto.find("===================== Estatisticas"), std::string::npos);
  EXPECT_NE(texto.find("Rotacao: -12 graus | Translacao (3,-40)"), std::string::npos);
  EXPECT_NE(texto.find("Pontuacao:              25"), std::string::npos);
  EXPECT_NE(texto.find("Filtrados conexao 3:     7 segmentos"), std::string::npos);
  EXPECT_EQ(texto.find("Filtrados RT"), std::string::npos);
}

}  // namespace
}  // namespace ridgel
