// Statistics of the segment matcher's last match, one log per match road,
// printable as Portuguese text through the host services.
#pragma once

#include <cstdint>

namespace ridgel {

class RdGrafoCK;
class RdMaquinaVirtualBase;

class RdPublicavel {
 public:
  virtual ~RdPublicavel() = default;
  // Writes the record's text to a file handle of the host services.
  virtual void publica(int32_t handle) = 0;
};

// Plain statistics; grafo and saida are not owned. Not thread-safe.
class RdResultadosLog : public RdPublicavel {
 public:
  explicit RdResultadosLog(RdMaquinaVirtualBase* saida = nullptr) : saida(saida) {}

  // Writes nothing when there is no output sink.
  void publica(int32_t handle) override;
  // Zeroes the eight statistics; the graph pointer is kept.
  virtual void limpa();

  int32_t tamanhoInicial = 0;
  int32_t tamanhoFinal = 0;
  int32_t rotacao = 0;
  int32_t translacaoX = 0;
  int32_t translacaoY = 0;
  int32_t minuciasCasadas = 0;
  int32_t segmentosCasados = 0;
  int32_t pontuacao = 0;
  RdGrafoCK* grafo = nullptr;  // graph of the last evaluation, null until one
  RdMaquinaVirtualBase* saida = nullptr;

 protected:
  // Writes the lines shared by every log; false when there is no sink.
  bool publicaComum(int32_t handle);
  void linha(int32_t handle, const char* formato, int32_t valor);
};

class RdVerificaLog : public RdResultadosLog {
 public:
  using RdResultadosLog::RdResultadosLog;
  void publica(int32_t handle) override;
  // Also zeroes the counters; the graph pointer is kept.
  void limpa() override;

  int32_t filtradosConexao1 = 0;
  int32_t filtradosRT = 0;
  int32_t filtradosConexao2 = 0;
};

class RdIdentificaLog : public RdResultadosLog {
 public:
  using RdResultadosLog::RdResultadosLog;
  void publica(int32_t handle) override;
  // Also zeroes the counters and forgets the graph.
  void limpa() override;

  int32_t filtradosConexao1 = 0;
  int32_t filtradosRot = 0;
  int32_t filtradosHistTrans = 0;
  int32_t filtradosConexao2 = 0;
  int32_t filtradosTrans = 0;
  int32_t filtradosConexao3 = 0;
};

class RdIdentificaLatenteLog : public RdResultadosLog {
 public:
  using RdResultadosLog::RdResultadosLog;
  // Zeroes the statistics and forgets the graph.
  void limpa() override;
};

}  // namespace ridgel
