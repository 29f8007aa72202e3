// Host services of one matcher session: a fixed memory arena of at most 99
// blocks, per-degree sine and cosine tables, ten file handles and the console.
#pragma once

#include <cstdint>
#include <cstdio>

#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

// Arena of the session when no size is given.
inline constexpr int32_t kArenaPadrao = 262144;
inline constexpr int32_t kDescritoresArena = 100;  // descriptor 0 is the list head
inline constexpr int32_t kArquivosMaximos = 10;
// Every block starts on this boundary: requests are rounded up to it.
inline constexpr int32_t kAlinhamentoArena = 8;

// Not thread-safe; owned by one session. Not copyable.
class RdMaquinaVirtualIT final : public RdMaquinaVirtualBase {
 public:
  // Allocates the arena; when that fails the arena size is 0 and every
  // aloca returns null (callers building fixed tables then throw).
  explicit RdMaquinaVirtualIT(int32_t tamanhoArena = kArenaPadrao);
  ~RdMaquinaVirtualIT() override;
  RdMaquinaVirtualIT(const RdMaquinaVirtualIT&) = delete;
  RdMaquinaVirtualIT& operator=(const RdMaquinaVirtualIT&) = delete;

  // First fit in offset order. The request is rounded up to 8 bytes and must
  // be strictly smaller than the gap it goes into. Null when nothing fits, no
  // descriptor is free, or the size is negative. The block stays valid until
  // libera or the destruction of this object.
  void* aloca(int32_t tamanho) override;
  void* realoca(void* endereco, int32_t tamanhoAntigo, int32_t tamanhoNovo,
                bool podeMover) override;
  // Returns the block that starts at the address; anything else is ignored.
  void libera(void* endereco) override;
  void rebobina(int32_t handle) override;
  int32_t abreBinarioLeituraEscrita(const char* caminho) override;
  int32_t abreTextoLeituraEscrita(const char* caminho) override;
  int32_t abreBinarioLeitura(const char* caminho) override;
  int32_t abreTextoLeitura(const char* caminho) override;
  int32_t abreBinarioEscrita(const char* caminho) override;
  int32_t abreTextoEscrita(const char* caminho) override;
  int32_t removeArquivo(const char* caminho) override;
  int32_t renomeiaArquivo(const char* de, const char* para) override;
  int32_t fechaArquivo(int32_t handle) override;
  int32_t leLinha(int32_t handle, char* buffer, int32_t capacidade) override;
  int32_t leDados(int32_t handle, void* buffer, int32_t tamanho) override;
  int32_t leRegistros(int32_t handle, int32_t indice, int32_t tamanhoRegistro, void* buffer,
                      int32_t quantidade, int32_t base) override;
  int32_t escreveLinha(int32_t handle, const char* texto) override;
  int32_t escreveDados(int32_t handle, const void* dados, int32_t tamanho) override;
  int32_t escreveRegistros(int32_t handle, int32_t indice, int32_t tamanhoRegistro,
                           const void* dados, int32_t quantidade, int32_t base) override;
  // Writes up to tamanho characters (stopping at NUL) to standard output,
  // folding the accented ISO-8859-1 letters of the statistics texts.
  void imprimeConsole(const char* texto, int32_t tamanho) override;
  int32_t leInteiro(int32_t* valor) override;
  int32_t maiorBlocoLivre() override;
  int32_t memoriaLivre() override;
  int32_t verificaBlocos() override;
  int32_t arquivosAbertos() override;
  void imprimeTempo() override;
  int64_t tamanhoArquivo(int32_t handle) override;
  // Angle in degrees, any sign; the per-degree table entry of its 0..359 form.
  double seno(int16_t graus) override;
  double cosseno(int16_t graus) override;
  int32_t estendeArquivo(int32_t handle, int64_t tamanho) override;

  // Descriptor helpers beside the slots.
  int32_t primeiroDescritorLivre() const;
  int32_t descritorAnterior(const void* endereco) const;  // -1 when no block starts there
  int32_t alocaDescritor(int32_t tamanho);                // -1 on failure
  void liberaDescritor(int32_t descritor);

  int32_t tamanhoArena() const { return tamanhoArena_; }

 private:
  struct Descritor {
    int32_t offset = 0;
    int32_t tamanho = 0;
    int32_t usado = 0;
    int32_t proximo = -1;
    uint8_t emUso = 0;
  };
  struct Arquivo {
    std::FILE* stream = nullptr;
    uint8_t aberto = 0;
  };

  int32_t abre(const char* caminho, const char* modo, const char* modoCriacao);
  std::FILE* streamDe(int32_t handle) const;  // null for an invalid or closed handle
  int32_t blocoEm(const void* endereco) const;

  Arquivo arquivos_[kArquivosMaximos];
  int32_t abertos_ = 0;
  Descritor descritores_[kDescritoresArena];
  unsigned char* arena_ = nullptr;
  double seno_[360];
  double cosseno_[360];
  int32_t tamanhoArena_ = 0;
  double criacao_ = 0;
  double anterior_ = 0;
};

}  // namespace ridgel
