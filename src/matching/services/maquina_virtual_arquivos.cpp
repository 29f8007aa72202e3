// Files, console and timing of the host services. Nothing in the matching
// roads uses them except the line writer behind the logs' printing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/types.h>

#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {

namespace {

// The console form of one ISO-8859-1 byte of the statistics texts.
char dobraCaractere(unsigned char c) {
  // Each listed byte folds to the returned unaccented letter; newline passes through, and any
  // other byte outside 0x20..0x7E, tab included, becomes '?'.
  switch (c) {
    case '\n':
      return '\n';
    case 0xE0: case 0xE1: case 0xE2: case 0xE3:
      return 'a';
    case 0xE7:
      return 'c';
    case 0xE9: case 0xEA:
      return 'e';
    case 0xED:
      return 'i';
    case 0xF3: case 0xF5:
      return 'o';
    case 0xFA:
      return 'u';
    default:
      return (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
}

}  // namespace

std::FILE* RdMaquinaVirtualIT::streamDe(int32_t handle) const {
  // Handles 1..10 map to slots 0..9; 0, negatives and closed slots give null.
  if (handle < 1 || handle > kArquivosMaximos) return nullptr;
  const Arquivo& a = arquivos_[handle - 1];
  return a.aberto ? a.stream : nullptr;
}

int32_t RdMaquinaVirtualIT::abre(const char* caminho, const char* modo, const char* modoCriacao) {
  if (caminho == nullptr) return 0;
  std::FILE* f = std::fopen(caminho, modo);
  // Read-write opens fall back to their creating mode, so a missing file is created; read-only and
  // write-only opens have no fallback.
  if (f == nullptr && modoCriacao != nullptr) f = std::fopen(caminho, modoCriacao);
  if (f == nullptr) return 0;
  // The handle is the slot index plus one, so 0 can mean failure; with all ten slots taken, the
  // stream is closed again.
  for (int32_t i = 0; i < kArquivosMaximos; ++i) {
    if (!arquivos_[i].aberto) {
      arquivos_[i] = Arquivo{f, 1};
      ++abertos_;
      std::rewind(f);
      return i + 1;
    }
  }
  std::fclose(f);
  return 0;
}

int32_t RdMaquinaVirtualIT::abreBinarioLeituraEscrita(const char* caminho) {
  return abre(caminho, "r+b", "w+b");
}
int32_t RdMaquinaVirtualIT::abreTextoLeituraEscrita(const char* caminho) {
  return abre(caminho, "r+", "w+");
}
int32_t RdMaquinaVirtualIT::abreBinarioLeitura(const char* caminho) {
  return abre(caminho, "rb", nullptr);
}
int32_t RdMaquinaVirtualIT::abreTextoLeitura(const char* caminho) {
  return abre(caminho, "rt", nullptr);
}
int32_t RdMaquinaVirtualIT::abreBinarioEscrita(const char* caminho) {
  return abre(caminho, "wb", nullptr);
}
int32_t RdMaquinaVirtualIT::abreTextoEscrita(const char* caminho) {
  return abre(caminho, "wt", nullptr);
}

int32_t RdMaquinaVirtualIT::removeArquivo(const char* caminho) {
  return caminho != nullptr && std::remove(caminho) == 0 ? 1 : 0;
}

int32_t RdMaquinaVirtualIT::renomeiaArquivo(const char* de, const char* para) {
  return de != nullptr && para != nullptr && std::rename(de, para) == 0 ? 1 : 0;
}

int32_t RdMaquinaVirtualIT::fechaArquivo(int32_t handle) {
  std::FILE* f = streamDe(handle);
  // An invalid or already closed handle counts as success.
  if (f == nullptr) return 1;
  // The slot is freed before fclose, so the handle is gone even when fclose reports failure.
  arquivos_[handle - 1] = Arquivo{};
  --abertos_;
  return std::fclose(f) == 0 ? 1 : 0;
}

void RdMaquinaVirtualIT::rebobina(int32_t handle) {
  if (std::FILE* f = streamDe(handle)) std::rewind(f);
}

int32_t RdMaquinaVirtualIT::leLinha(int32_t handle, char* buffer, int32_t capacidade) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || buffer == nullptr || capacidade < 1) return 0;
  int32_t n = 0;
  for (;;) {
    const int c = std::fgetc(f);
    // End of file returns 0 even after part of a line, whose text stays in buffer, so a last line
    // without a newline comes back with 0.
    if (c == EOF) {
      buffer[n] = '\0';
      return 0;
    }
    // The rest of a long line is still consumed up to its newline. Worked: capacity 5 and the line
    // abcdefg store abcd and return 1.
    if (c == '\n') break;
    if (n < capacidade - 1) buffer[n++] = static_cast<char>(c);  // longer lines are cut
  }
  buffer[n] = '\0';
  return 1;
}

int32_t RdMaquinaVirtualIT::leDados(int32_t handle, void* buffer, int32_t tamanho) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || buffer == nullptr || tamanho < 0) return 0;
  // Only a full read returns 1; a length of 0 reads nothing and returns 1.
  return std::fread(buffer, 1, static_cast<size_t>(tamanho), f) == static_cast<size_t>(tamanho)
             ? 1 : 0;
}

int32_t RdMaquinaVirtualIT::leRegistros(int32_t handle, int32_t indice, int32_t tamanhoRegistro,
                                        void* buffer, int32_t quantidade, int32_t base) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || buffer == nullptr || tamanhoRegistro < 0 || quantidade < 0) return 0;
  // The product is taken in 64 bits, so no int32 overflow occurs. Worked: base 16, index 3 and
  // records of 40 bytes seek to 136.
  const int64_t offset = static_cast<int64_t>(base) + static_cast<int64_t>(indice) * tamanhoRegistro;
  if (offset < 0 || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  // The count fread returns is not checked: once the seek succeeds, the result is 1.
  std::fread(buffer, static_cast<size_t>(tamanhoRegistro), static_cast<size_t>(quantidade), f);
  return 1;
}

int32_t RdMaquinaVirtualIT::escreveLinha(int32_t handle, const char* texto) {
  if (texto == nullptr) return 0;
  if (handle == kHandleConsole) {
    // The console gets the whole text, newlines included and folded; a file gets only the text
    // before the first newline.
    imprimeConsole(texto, static_cast<int32_t>(std::min<size_t>(std::strlen(texto), INT32_MAX)));
    return 1;
  }
  std::FILE* f = streamDe(handle);
  if (f == nullptr) return 0;
  const size_t n = std::strcspn(texto, "\n");
  // Worked: the text a, newline, b writes only a and one newline, and the flush puts the line in
  // the file at once.
  std::fwrite(texto, 1, n, f);
  std::fputc('\n', f);
  std::fflush(f);
  return 1;
}

int32_t RdMaquinaVirtualIT::escreveDados(int32_t handle, const void* dados, int32_t tamanho) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || dados == nullptr || tamanho < 0) return 0;
  std::fwrite(dados, 1, static_cast<size_t>(tamanho), f);
  return 1;
}

int32_t RdMaquinaVirtualIT::escreveRegistros(int32_t handle, int32_t indice,
                                             int32_t tamanhoRegistro, const void* dados,
                                             int32_t quantidade, int32_t base) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || dados == nullptr || tamanhoRegistro < 0 || quantidade < 0) return 0;
  const int64_t offset = static_cast<int64_t>(base) + static_cast<int64_t>(indice) * tamanhoRegistro;
  if (offset < 0 || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  std::fwrite(dados, static_cast<size_t>(tamanhoRegistro), static_cast<size_t>(quantidade), f);
  return 1;
}

void RdMaquinaVirtualIT::imprimeConsole(const char* texto, int32_t tamanho) {
  if (texto == nullptr || tamanho <= 0) return;
  std::string saida;
  // Stops at tamanho characters or the first NUL, whichever comes first; the whole text then goes
  // out in one fwrite and is flushed.
  for (int32_t i = 0; i < tamanho && texto[i] != '\0'; ++i) {
    saida.push_back(dobraCaractere(static_cast<unsigned char>(texto[i])));
  }
  std::fwrite(saida.data(), 1, saida.size(), stdout);
  std::fflush(stdout);
}

int32_t RdMaquinaVirtualIT::leInteiro(int32_t* valor) {
  if (valor == nullptr) return 0;
  int lido = 0;
  const int r = std::scanf("%d", &lido);
  // Returns -1 at end of input, 0 with valor set to 0 when the next input is not an integer, and 1
  // on success.
  if (r == EOF) return -1;
  *valor = r == 1 ? lido : 0;
  return r;
}

int32_t RdMaquinaVirtualIT::arquivosAbertos() { return abertos_; }

void RdMaquinaVirtualIT::imprimeTempo() {
  const double agora = static_cast<double>(std::clock()) / 1000000.0;
  char linha[96];
  // The first figure is the time since the previous call, the second since construction, both from
  // clock() over 1000000 as in the constructor.
  const int n = std::snprintf(linha, sizeof linha, "mqv Tempo %5.1f | %5.1f\n", agora - anterior_,
                              agora - criacao_);
  // snprintf returns the full length wanted; the cap of 40 can cut a line with wide figures,
  // newline included, and a negative length prints nothing.
  imprimeConsole(linha, std::min(n, 40));
  anterior_ = agora;
}

int64_t RdMaquinaVirtualIT::tamanhoArquivo(int32_t handle) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr) return -1;
  const off_t posicao = ftello(f);
  if (posicao < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
  const off_t fim = ftello(f);
  fseeko(f, posicao, SEEK_SET);
  return fim;
}

int32_t RdMaquinaVirtualIT::estendeArquivo(int32_t handle, int64_t tamanho) {
  std::FILE* f = streamDe(handle);
  if (f == nullptr || tamanho < 1) return 0;
  const off_t posicao = ftello(f);
  if (posicao < 0 || fseeko(f, static_cast<off_t>(tamanho - 1), SEEK_SET) != 0) return 0;
  // Writing one zero byte at offset tamanho - 1 makes the file at least tamanho bytes, and on a
  // longer file that byte is overwritten with 0. Worked: 4096 writes at offset 4095.
  const bool escreveu = std::fputc(0, f) != EOF;
  fseeko(f, posicao, SEEK_SET);
  return escreveu ? 1 : 0;
}

}  // namespace ridgel
