// The services interface through which the matcher reaches memory, files, the
// console, time and trigonometry. One implementation: RdMaquinaVirtualIT.
#pragma once

#include <cstdint>

namespace ridgel {

// Console handle accepted by the line writer.
inline constexpr int32_t kHandleConsole = -1234;

// Operations in their fixed slot order. File handles are 1..10; 0 is invalid.
// Not thread-safe: an object belongs to one matcher session.
class RdMaquinaVirtualBase {
 public:
  virtual ~RdMaquinaVirtualBase() = default;

  virtual void* aloca(int32_t tamanho) = 0;
  virtual void* realoca(void* endereco, int32_t tamanhoAntigo, int32_t tamanhoNovo,
                        bool podeMover) = 0;
  virtual void libera(void* endereco) = 0;
  virtual void rebobina(int32_t handle) = 0;
  virtual int32_t abreBinarioLeituraEscrita(const char* caminho) = 0;
  virtual int32_t abreTextoLeituraEscrita(const char* caminho) = 0;
  virtual int32_t abreBinarioLeitura(const char* caminho) = 0;
  virtual int32_t abreTextoLeitura(const char* caminho) = 0;
  virtual int32_t abreBinarioEscrita(const char* caminho) = 0;
  virtual int32_t abreTextoEscrita(const char* caminho) = 0;
  virtual int32_t removeArquivo(const char* caminho) = 0;
  virtual int32_t renomeiaArquivo(const char* de, const char* para) = 0;
  virtual int32_t fechaArquivo(int32_t handle) = 0;
  // Reads one line into buffer (capacity bytes, NUL-terminated).
  virtual int32_t leLinha(int32_t handle, char* buffer, int32_t capacidade) = 0;
  virtual int32_t leDados(int32_t handle, void* buffer, int32_t tamanho) = 0;
  virtual int32_t leRegistros(int32_t handle, int32_t indice, int32_t tamanhoRegistro,
                              void* buffer, int32_t quantidade, int32_t base) = 0;
  virtual int32_t escreveLinha(int32_t handle, const char* texto) = 0;
  virtual int32_t escreveDados(int32_t handle, const void* dados, int32_t tamanho) = 0;
  virtual int32_t escreveRegistros(int32_t handle, int32_t indice, int32_t tamanhoRegistro,
                                   const void* dados, int32_t quantidade, int32_t base) = 0;
  virtual void imprimeConsole(const char* texto, int32_t tamanho) = 0;
  virtual int32_t leInteiro(int32_t* valor) = 0;
  virtual int32_t maiorBlocoLivre() = 0;
  virtual int32_t memoriaLivre() = 0;
  virtual int32_t verificaBlocos() = 0;
  virtual int32_t arquivosAbertos() = 0;
  virtual void imprimeTempo() = 0;
  virtual int64_t tamanhoArquivo(int32_t handle) = 0;
  virtual double seno(int16_t graus) = 0;
  virtual double cosseno(int16_t graus) = 0;
  virtual int32_t estendeArquivo(int32_t handle, int64_t tamanho) = 0;
};

}  // namespace ridgel
