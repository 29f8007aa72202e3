// Candidate segment pairs: appending, removal, sorting and rotation windows.
#include "matching/segment/lista_pares_segmentos.h"

#include <algorithm>
#include <tuple>

namespace ridgel {

namespace {

auto chaveSegmentos(const ParSegmentos& p) {
  return std::make_tuple(p.segmentoA, p.segmentoB, p.invertido, p.rotacao, p.tx, p.ty);
}
// chaveConsulta puts the query segment first and the reference segment second, ahead of the
// remaining fields.
auto chaveConsulta(const ParSegmentos& p) {
  return std::make_tuple(p.segmentoB, p.segmentoA, p.invertido, p.rotacao, p.tx, p.ty);
}
auto chaveRotacao(const ParSegmentos& p) {
  return std::make_tuple(p.rotacao, p.segmentoA, p.segmentoB, p.invertido, p.tx, p.ty);
}

// Brings a rotation into -180..179.
int32_t rotacaoNoCirculo(int32_t r) {
  // % keeps the sign, and the tests then map 180 to -180 and -181 to 179. This matches the 360
  // table entries for -180..179.
  r %= 360;
  if (r < -180) r += 360;
  if (r > 179) r -= 360;
  return r;
}

}  // namespace

// A capacity of 0 or less leaves no storage and capacity 0, so every addition fails and cheia is
// true from the start.
ListaParesSegmentos::ListaParesSegmentos(int32_t capacidade) {
  if (capacidade > 0) {
    itens_.reset(new ParSegmentos[static_cast<size_t>(capacidade)]);
    capacidade_ = capacidade;
  }
}

bool ListaParesSegmentos::adiciona(int16_t segmentoA, int16_t segmentoB, uint8_t invertido,
                                   int16_t rotacao) {
  if (quantidade_ >= capacidade_) return false;
  if (quantidade_ > 0) {
    const ParSegmentos& ultimo = itens_[quantidade_ - 1];
    // Only the last pair is compared, so a repeat separated by another pair is accepted.
    if (ultimo.segmentoA == segmentoA && ultimo.segmentoB == segmentoB) return false;
  }
  // The translation stays 0 until adicionaCompleto or the caller sets it.
  itens_[quantidade_++] = ParSegmentos{segmentoA, segmentoB, invertido, rotacao, 0, 0};
  return true;
}

int32_t ListaParesSegmentos::adicionaCompleto(int16_t segmentoA, int16_t segmentoB,
                                              uint8_t invertido, int16_t rotacao, int16_t tx,
                                              int16_t ty) {
  if (quantidade_ >= capacidade_) return 0;
  itens_[quantidade_++] = ParSegmentos{segmentoA, segmentoB, invertido, rotacao, tx, ty};
  return 1;
}

void ListaParesSegmentos::removeTrocandoPeloUltimo(int32_t i) {
  if (i < 0 || i >= quantidade_) return;
  // This runs in constant time but changes the order. Removing the last pair copies it onto itself
  // before the count drops.
  itens_[i] = itens_[quantidade_ - 1];
  --quantidade_;
}

int32_t ListaParesSegmentos::removePar(int16_t segmentoA, int16_t segmentoB) {
  for (int32_t i = 0; i < quantidade_; ++i) {
    if (itens_[i].segmentoA == segmentoA && itens_[i].segmentoB == segmentoB) {
      removeTrocandoPeloUltimo(i);
      return 1;
    }
  }
  return 0;
}

int32_t ListaParesSegmentos::removeIndice(int32_t i) {
  if (i < 0 || i >= quantidade_) return 0;
  // Shifts every later pair down one place, so the cost is linear in the count.
  std::copy(itens_.get() + i + 1, itens_.get() + quantidade_, itens_.get() + i);
  --quantidade_;
  return 1;
}

void ListaParesSegmentos::ordena(int32_t criterio) {
  ParSegmentos* inicio = itens_.get();
  ParSegmentos* fim = inicio + quantidade_;
  switch (criterio) {
    case kOrdenaPorSegmentos:
      std::sort(inicio, fim, [](const ParSegmentos& a, const ParSegmentos& b) {
        return chaveSegmentos(a) < chaveSegmentos(b);
      });
      break;
    case kOrdenaPorConsulta:
      std::sort(inicio, fim, [](const ParSegmentos& a, const ParSegmentos& b) {
        return chaveConsulta(a) < chaveConsulta(b);
      });
      break;
    case kOrdenaPorRotacao:
      std::sort(inicio, fim, [](const ParSegmentos& a, const ParSegmentos& b) {
        return chaveRotacao(a) < chaveRotacao(b);
      });
      break;
    // An unknown criterion leaves the order as it is.
    default:
      break;
  }
}

void ListaParesSegmentos::copiaPara(ListaParesSegmentos& destino) const {
  if (&destino == this) return;
  // Pairs beyond the destination's capacity are dropped without notice.
  const int32_t n = std::min(quantidade_, destino.capacidade_);
  std::copy(itens_.get(), itens_.get() + n, destino.itens_.get());
  destino.quantidade_ = n;
}

void ListaParesSegmentos::copiaJanela(int32_t inicio, int32_t fim,
                                      ListaParesSegmentos& destino) const {
  // The destination is emptied before the self test, so passing the list itself empties it.
  destino.quantidade_ = 0;
  if (&destino == this) return;
  inicio = std::clamp(inicio, 0, quantidade_);
  fim = std::clamp(fim, 0, quantidade_);
  auto copia = [&](int32_t de, int32_t ate) {
    for (int32_t i = de; i < ate && destino.quantidade_ < destino.capacidade_; ++i) {
      destino.itens_[destino.quantidade_++] = itens_[i];
    }
  };
  // fim < inicio means the window wraps past the end: with 10 pairs, inicio 8 and fim 3, pairs 8,
  // 9, 0, 1 and 2 are copied. Copying stops when the destination is full.
  if (fim >= inicio) {
    copia(inicio, fim);
  } else {
    copia(inicio, quantidade_);
    copia(0, fim);
  }
}

void ListaParesSegmentos::defineJanelas(int32_t paresMinimos, int32_t largura,
                                        int32_t tolerancia) {
  // These values are only stored here. preparaJanelas reads the tolerance and proximaJanela reads
  // the minimum and width, so set them before preparing.
  paresMinimosJanela_ = paresMinimos;
  larguraJanela_ = largura;
  toleranciaJanela_ = tolerancia;
}

void ListaParesSegmentos::preparaJanelas() {
  // With no pairs, the tables and the position are left untouched. proximaJanela then returns 0
  // because the count is 0.
  if (quantidade_ == 0) return;
  // The tables are allocated on first use and then kept.
  if (!primeiroPorRotacao_) {
    inicioJanela_.reset(new int32_t[360]);
    fimJanela_.reset(new int32_t[360]);
    primeiroPorRotacao_.reset(new int32_t[380]());
  }
  // This sorts the list itself. The window indices below refer to this order, so any later change
  // to the list needs a new call.
  ordena(kOrdenaPorRotacao);
  int32_t i = 0;
  // primeiroPorRotacao_[r + 180] becomes the index of the first pair whose rotation is r or more.
  // Pairs at 180 sort after every entry.
  for (int32_t r = -180; r <= 179; ++r) {
    while (i < quantidade_ && itens_[i].rotacao < r) ++i;
    primeiroPorRotacao_[r + 180] = i;
  }
  // Window w is centred on rotation w - 180 and spans tolerance degrees either side. With
  // tolerance 2 and w = 180, it runs from the first pair at -2 up to the first pair at 3. Near the
  // ends the bounds wrap: w = 0 starts at 178 and ends at -177, giving fim < inicio.
  for (int32_t w = 0; w < 360; ++w) {
    const int32_t de = rotacaoNoCirculo(w - 180 - toleranciaJanela_);
    const int32_t ate = rotacaoNoCirculo(w - 180 + toleranciaJanela_ + 1);
    inicioJanela_[w] = primeiroPorRotacao_[de + 180];
    fimJanela_[w] = primeiroPorRotacao_[ate + 180];
  }
  // This pass reuses the first 360 entries for the window counts, so it must come after the loop
  // that read them as indices. A wrapped window counts from inicio to the end plus from the start
  // to fim.
  for (int32_t w = 0; w < 360; ++w) {
    const int32_t inicio = inicioJanela_[w];
    const int32_t fim = fimJanela_[w];
    primeiroPorRotacao_[w] = fim >= inicio ? fim - inicio : fim + quantidade_ - inicio;
  }
  posicaoJanela_ = 0;
}

int32_t ListaParesSegmentos::proximaJanela(int32_t* rotacao, ListaParesSegmentos& destino) {
  // Nothing is returned until preparaJanelas has run on a non-empty list.
  if (quantidade_ == 0 || !primeiroPorRotacao_ || posicaoJanela_ >= 360) return 0;
  const int32_t* contagem = primeiroPorRotacao_.get();
  int32_t p = posicaoJanela_;
  while (p < 360 && contagem[p] < paresMinimosJanela_) ++p;
  if (p >= 360) {
    posicaoJanela_ = 360;
    return 0;
  }
  // Starting from the first qualifying window, the best of the next largura windows wins, the
  // first one on ties; a width of 0 or less counts as 1. With width 8 and p = 40, windows 40..47
  // are compared and the next call starts at 48, so calls never return overlapping spans.
  const int32_t limite = std::min(p + std::max(larguraJanela_, 1), 360);
  int32_t melhor = p;
  for (int32_t w = p + 1; w < limite; ++w) {
    if (contagem[w] > contagem[melhor]) melhor = w;
  }
  if (rotacao != nullptr) *rotacao = melhor - 180;
  copiaJanela(inicioJanela_[melhor], fimJanela_[melhor], destino);
  posicaoJanela_ = limite;
  return 1;
}

}  // namespace ridgel
