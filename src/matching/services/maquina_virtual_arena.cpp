// The arena, its block list and the trigonometric tables of the host services.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {

namespace {

constexpr double kPi = 3.141592653589793;

// Rounds a request up to the arena alignment; -1 when it is negative or would
// overflow.
int32_t arredondaPedido(int32_t tamanho) {
  // The bound keeps the sum below INT32_MAX. Worked: 100 becomes (100 + 7) & ~7 = 104; 8 stays 8;
  // 0 stays 0.
  if (tamanho < 0 || tamanho > INT32_MAX - (kAlinhamentoArena - 1)) return -1;
  return (tamanho + kAlinhamentoArena - 1) & ~(kAlinhamentoArena - 1);
}

int indiceGrau(int16_t graus) {
  // The remainder keeps the dividend's sign, so -90 stays -90 and is lifted to 270, and any
  // int16_t gives an index in 0..359.
  int g = graus % 360;
  return g < 0 ? g + 360 : g;
}

}  // namespace

RdMaquinaVirtualIT::RdMaquinaVirtualIT(int32_t tamanhoArena) {
  criacao_ = anterior_ = static_cast<double>(std::clock()) / 1000000.0;
  if (tamanhoArena > 0) {
    arena_ = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(tamanhoArena)));
  }
  // A size of zero or less, or a failed malloc, leaves arena_ null and the size 0, so every
  // allocation is refused.
  tamanhoArena_ = arena_ != nullptr ? tamanhoArena : 0;
  // The head has offset -1 and size 1, so its end is 0 and the first gap starts at the arena's
  // start; emUso 1 keeps primeiroDescritorLivre from ever handing it out.
  descritores_[0] = Descritor{-1, 1, 0, -1, 1};
  for (int i = 0; i < 360; ++i) {
    seno_[i] = std::sin(i * kPi / 180);
    cosseno_[i] = std::cos(i * kPi / 180);
  }
}

RdMaquinaVirtualIT::~RdMaquinaVirtualIT() {
  if (abertos_ != 0) {
    for (Arquivo& a : arquivos_) {
      if (a.aberto) std::fclose(a.stream);
      a = Arquivo{};
    }
  }
  std::free(arena_);
}

int32_t RdMaquinaVirtualIT::primeiroDescritorLivre() const {
  for (int32_t i = 0; i < kDescritoresArena; ++i) {
    if (!descritores_[i].emUso) return i;
  }
  return -1;
}

int32_t RdMaquinaVirtualIT::alocaDescritor(int32_t tamanho) {
  const int32_t arredondado = arredondaPedido(tamanho);
  if (arredondado < 0 || arena_ == nullptr) return -1;
  const int32_t livre = primeiroDescritorLivre();
  if (livre < 0) return -1;
  int32_t a = 0;
  for (;;) {
    const Descritor& da = descritores_[a];
    const int32_t fim = da.offset + da.tamanho;
    const int32_t b = da.proximo;
    // The gap runs from this block's end to the next block's offset, or to the arena end after the
    // last block. Worked: on an empty 262144-byte arena, a request of 100 rounds to 104 and lands
    // at offset 0.
    const int32_t lacuna = (b >= 0 ? descritores_[b].offset : tamanhoArena_) - fim;
    if (arredondado < lacuna) {
      // Linking the new block right after the one whose end it starts at keeps the list in offset
      // order.
      descritores_[livre] = Descritor{fim, arredondado, tamanho, b, 1};
      descritores_[a].proximo = livre;
      return livre;
    }
    if (b < 0) return -1;
    a = b;
  }
}

void* RdMaquinaVirtualIT::aloca(int32_t tamanho) {
  const int32_t d = alocaDescritor(tamanho);
  return d < 0 ? nullptr : arena_ + descritores_[d].offset;
}

int32_t RdMaquinaVirtualIT::descritorAnterior(const void* endereco) const {
  if (endereco == nullptr || arena_ == nullptr) return -1;
  int32_t anterior = 0;
  for (int32_t d = descritores_[0].proximo; d >= 0; d = descritores_[d].proximo) {
    // Only a block's start address matches, so a pointer inside a block gives -1; the first block
    // gets the head index 0 as its predecessor.
    if (arena_ + descritores_[d].offset == endereco) return anterior;
    anterior = d;
  }
  return -1;
}

int32_t RdMaquinaVirtualIT::blocoEm(const void* endereco) const {
  const int32_t anterior = descritorAnterior(endereco);
  return anterior < 0 ? -1 : descritores_[anterior].proximo;
}

void RdMaquinaVirtualIT::liberaDescritor(int32_t descritor) {
  if (descritor <= 0 || descritor >= kDescritoresArena || !descritores_[descritor].emUso) return;
  int32_t anterior = 0;
  while (descritores_[anterior].proximo >= 0 && descritores_[anterior].proximo != descritor) {
    anterior = descritores_[anterior].proximo;
  }
  if (descritores_[anterior].proximo != descritor) return;
  descritores_[anterior].proximo = descritores_[descritor].proximo;
  // Resetting clears emUso, so primeiroDescritorLivre can reuse this slot.
  descritores_[descritor] = Descritor{};
}

void RdMaquinaVirtualIT::libera(void* endereco) {
  const int32_t anterior = descritorAnterior(endereco);
  if (anterior < 0) return;
  const int32_t d = descritores_[anterior].proximo;
  descritores_[anterior].proximo = descritores_[d].proximo;
  descritores_[d] = Descritor{};
}

void* RdMaquinaVirtualIT::realoca(void* endereco, int32_t tamanhoAntigo, int32_t tamanhoNovo,
                                  bool podeMover) {
  if (endereco == nullptr) return nullptr;
  if (tamanhoAntigo == tamanhoNovo) return endereco;
  const int32_t arredondado = arredondaPedido(tamanhoNovo);
  if (arredondado < 0) return nullptr;
  const int32_t d = blocoEm(endereco);
  // An address that starts no block gets a fresh block, and nothing is copied into it.
  if (d < 0) return aloca(tamanhoNovo);
  Descritor& bloco = descritores_[d];
  // A shrink keeps the rounded size and records only the new used count.
  if (tamanhoNovo < bloco.tamanho) {
    bloco.usado = tamanhoNovo;
    return endereco;
  }
  const bool temProximo = bloco.proximo >= 0;
  const int32_t limite = temProximo ? descritores_[bloco.proximo].offset : tamanhoArena_;
  // Growth in place may end exactly at the next block but must stay strictly short of the arena
  // end.
  if (temProximo ? bloco.offset + arredondado <= limite : bloco.offset + arredondado < limite) {
    bloco.tamanho = arredondado;
    bloco.usado = tamanhoNovo;
    return endereco;
  }
  if (!podeMover) {
    // The old contents are not copied into the new block.
    libera(endereco);
    return aloca(tamanhoNovo);
  }
  const int32_t usado = bloco.usado;
  // Allocating before freeing leaves the old block intact when the allocation fails; only the old
  // used bytes are copied.
  void* novo = aloca(tamanhoNovo);
  if (novo == nullptr) return nullptr;
  std::memmove(novo, endereco, static_cast<size_t>(usado));
  libera(endereco);
  return novo;
}

int32_t RdMaquinaVirtualIT::maiorBlocoLivre() {
  int32_t maior = 0;
  for (int32_t a = 0; a >= 0; a = descritores_[a].proximo) {
    const Descritor& da = descritores_[a];
    const int32_t inicio = da.proximo >= 0 ? descritores_[da.proximo].offset : tamanhoArena_;
    // Worked: a largest gap of 104 takes requests up to 96, since 97 rounds to 104 and aloca needs
    // strictly less than the gap.
    const int32_t lacuna = inicio - (da.offset + da.tamanho);
    if (lacuna > maior) maior = lacuna;
  }
  return maior;
}

int32_t RdMaquinaVirtualIT::memoriaLivre() {
  int32_t soma = 0;
  for (int32_t a = 0; a >= 0; a = descritores_[a].proximo) {
    const Descritor& da = descritores_[a];
    const int32_t inicio = da.proximo >= 0 ? descritores_[da.proximo].offset : tamanhoArena_;
    const int32_t lacuna = inicio - (da.offset + da.tamanho);
    if (lacuna > 0) soma += lacuna;
  }
  return soma;
}

int32_t RdMaquinaVirtualIT::verificaBlocos() {
  int32_t naLista = 0;
  // The count stops past kDescritoresArena, so a cycle in proximo cannot loop forever; the count
  // then differs from the in-use count and the result is -1.
  for (int32_t d = descritores_[0].proximo; d >= 0 && naLista <= kDescritoresArena;
       d = descritores_[d].proximo) {
    ++naLista;
  }
  int32_t emUso = 0;
  for (int32_t i = 1; i < kDescritoresArena; ++i) emUso += descritores_[i].emUso;
  return naLista == emUso ? naLista : -1;
}

double RdMaquinaVirtualIT::seno(int16_t graus) { return seno_[indiceGrau(graus)]; }

double RdMaquinaVirtualIT::cosseno(int16_t graus) { return cosseno_[indiceGrau(graus)]; }

}  // namespace ridgel
