// Clearing and printing of the matcher's result logs. The texts are
// ISO-8859-1 (single-byte accented letters).
#include "matching/segment/resultados_log.h"

#include <cstdio>

#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

// The base class does not touch grafo; RdIdentificaLog and RdIdentificaLatenteLog reset it in
// their own limpa.
void RdResultadosLog::limpa() {
  tamanhoInicial = tamanhoFinal = rotacao = translacaoX = translacaoY = 0;
  minuciasCasadas = segmentosCasados = pontuacao = 0;
}

// Formats one value into a 128-byte buffer, and snprintf cuts longer text. It writes to saida
// without a test, so it is called only after publicaComum has returned true.
void RdResultadosLog::linha(int32_t handle, const char* formato, int32_t valor) {
  char texto[128];
  std::snprintf(texto, sizeof texto, formato, static_cast<int>(valor));
  saida->escreveLinha(handle, texto);
}

// Without a sink it writes nothing and returns false, so the derived publica methods add no lines
// either.
bool RdResultadosLog::publicaComum(int32_t handle) {
  if (saida == nullptr) return false;
  saida->escreveLinha(handle, "");
  saida->escreveLinha(handle, "===================== Estat\xED" "sticas =====================");
  char texto[128];
  std::snprintf(texto, sizeof texto, "Rota\xE7\xE3o: %d graus | Transla\xE7\xE3o (%d,%d)",
                static_cast<int>(rotacao), static_cast<int>(translacaoX),
                static_cast<int>(translacaoY));
  saida->escreveLinha(handle, texto);
  linha(handle, "Lista inicial:         %3d segmentos", tamanhoInicial);
  linha(handle, "Lista final:           %3d segmentos", tamanhoFinal);
  linha(handle, "RdMinucias match:        %3d segmentos", minuciasCasadas);
  linha(handle, "Segmentos match:       %3d segmentos", segmentosCasados);
  linha(handle, "Pontuacao:             %3d", pontuacao);
  return true;
}

void RdResultadosLog::publica(int32_t handle) { publicaComum(handle); }

void RdVerificaLog::limpa() {
  RdResultadosLog::limpa();
  // Leaves grafo in place, as the base class does.
  filtradosConexao1 = filtradosRT = filtradosConexao2 = 0;
}

void RdVerificaLog::publica(int32_t handle) {
  if (!publicaComum(handle)) return;
  linha(handle, "Filtrados conex\xE3o 1:   %3d segmentos", filtradosConexao1);
  linha(handle, "Filtrados RT:          %3d segmentos", filtradosRT);
  linha(handle, "Filtrados conex\xE3o 2:   %3d segmentos", filtradosConexao2);
}

void RdIdentificaLog::limpa() {
  RdResultadosLog::limpa();
  filtradosConexao1 = filtradosRot = filtradosHistTrans = 0;
  filtradosConexao2 = filtradosTrans = filtradosConexao3 = 0;
  // Forgetting the graph is what lets identificaImpressao tell a pass that reached the graph
  // evaluation from one that stopped earlier.
  grafo = nullptr;
}

void RdIdentificaLog::publica(int32_t handle) {
  // The filter counters are printed only after the shared lines have been written.
  if (!publicaComum(handle)) return;
  linha(handle, "Filtrados conex\xE3o 1:   %3d segmentos", filtradosConexao1);
  linha(handle, "Filtrados Rot:         %3d segmentos", filtradosRot);
  linha(handle, "Filtrados hist_trans:  %3d segmentos", filtradosHistTrans);
  linha(handle, "Filtrados conex\xE3o 2:   %3d segmentos", filtradosConexao2);
  linha(handle, "Filtrados Trans:       %3d segmentos", filtradosTrans);
  linha(handle, "Filtrados conex\xE3o 3:   %3d segmentos", filtradosConexao3);
}

void RdIdentificaLatenteLog::limpa() {
  RdResultadosLog::limpa();
  grafo = nullptr;
}

}  // namespace ridgel
