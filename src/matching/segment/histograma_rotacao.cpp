// Rotation histogram of the segment matcher.
#include "matching/segment/histograma_rotacao.h"

#include <algorithm>
#include <cstring>

namespace ridgel {

// C++ % keeps the sign, so the two tests finish the wrap. -190 stays -190, becomes 170 and gives
// index 349; -180 and 540 both become 180, index 359.
int32_t HistogramaRotacao::indice(int32_t angulo) {
  angulo %= 360;
  if (angulo <= -180) angulo += 360;
  if (angulo > 180) angulo -= 360;
  return angulo + 179;
}

// Both sentinels sit past the opposite end of -179..180, so the first vote sets both bounds. The
// memset also clears the six scratch bins.
void HistogramaRotacao::limpa() {
  std::memset(bins_, 0, sizeof bins_);
  total_ = 0;
  menor_ = 181;
  maior_ = -180;
}

void HistogramaRotacao::vota(int32_t angulo) {
  const int32_t i = indice(angulo);
  ++bins_[i];
  ++total_;
  const int32_t a = i - 179;
  if (a < menor_) menor_ = a;
  if (a > maior_) maior_ = a;
}

void HistogramaRotacao::retira(int32_t angulo) {
  const int32_t i = indice(angulo);
  if (bins_[i] > 0) --bins_[i];
  --total_;
}

int32_t HistogramaRotacao::valor(int32_t angulo) const { return bins_[indice(angulo)]; }

// The centre is added twice, once before the loop and again at d = 0. Indices wrap, so angle 180
// (index 359) reads indices 356 through 2.
int32_t HistogramaRotacao::valorSuavizado(int32_t angulo) const {
  const int32_t centro = indice(angulo);
  int32_t soma = bins_[centro];
  for (int32_t d = -3; d <= 3; ++d) soma += bins_[(centro + d + kBinsRotacao) % kBinsRotacao];
  return soma;
}

void HistogramaRotacao::copia(HistogramaRotacao& destino) const {
  std::memcpy(destino.bins_, bins_, sizeof bins_);
  destino.total_ = total_;
  destino.menor_ = menor_;
  destino.maior_ = maior_;
}

void HistogramaRotacao::procuraPico(int32_t* rotacao, int32_t* alturaBruta,
                                    int32_t* alturaSuavizada, int32_t k) {
  int32_t inicio = std::max(menor_ + 179, 0);
  int32_t fim = std::min(maior_ + 179, kBinsRotacao - 1);
  if (inicio <= 2) {
    inicio = 3;
    fim = kBinsRotacao + 2;
  }
  std::memcpy(bins_ + kBinsRotacao, bins_, 6 * sizeof bins_[0]);
  k = std::clamp(k, 0, kPicosRotacaoMaximos - 1);

  int32_t picos[kPicosRotacaoMaximos];
  int32_t pico = 0;
  int32_t bruta = 0;
  int32_t melhor = -1;
  // Each pass finds the best position that is at least 6 degrees from every peak already taken,
  // using the plain difference of angles; pass k gives the result. A pass where nothing qualifies
  // keeps the previous pass's angle and reports height -1.
  for (int32_t n = 0; n <= k; ++n) {
    melhor = -1;
    bruta = 0;
    for (int32_t i = inicio; i <= fim; ++i) {
      const int32_t* b = bins_ + i;
      const int32_t v = b[-3] + b[-2] + 2 * b[-1] + 3 * b[0] + 2 * b[1] + b[2] + b[3];
      // The comparison is strict, so the first position wins ties.
      if (v <= melhor) continue;
      const int32_t angulo = i <= kBinsRotacao - 1 ? i - 179 : i - 539;
      bool livre = true;
      for (int32_t m = 0; m < n && livre; ++m) {
        const int32_t d = angulo - picos[m];
        livre = d <= -6 || d >= 6;
      }
      if (!livre) continue;
      melhor = v;
      bruta = b[0];
      pico = angulo;
    }
    picos[n] = pico;
  }
  if (rotacao != nullptr) *rotacao = pico;
  if (alturaBruta != nullptr) *alturaBruta = bruta;
  if (alturaSuavizada != nullptr) *alturaSuavizada = melhor;
}

}  // namespace ridgel
