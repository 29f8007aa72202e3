// Rotation votes of the candidate segment pairs, one bin per degree, and the
// search for the k-th smoothed peak.
#pragma once

#include <cstdint>

namespace ridgel {

inline constexpr int32_t kBinsRotacao = 360;      // angles -179..180, angle a at a + 179
inline constexpr int32_t kBinsRotacaoComCopia = 366;  // + 6 scratch bins for the wrap-around
inline constexpr int32_t kPicosRotacaoMaximos = 60;

// Plain container; bins are 32-bit so dense templates cannot wrap them.
// Not thread-safe.
class HistogramaRotacao {
 public:
  // The bins are not cleared here: callers clear before voting.
  HistogramaRotacao() = default;

  void limpa();
  void vota(int32_t angulo);
  // Lowers the bin unless it is 0; the total drops in every case.
  void retira(int32_t angulo);
  int32_t valor(int32_t angulo) const;
  // Bins a-3..a+3 weighted 1, 1, 1, 2, 1, 1, 1, around the circle.
  int32_t valorSuavizado(int32_t angulo) const;
  void copia(HistogramaRotacao& destino) const;
  int32_t total() const { return total_; }
  int32_t menorVotado() const { return menor_; }
  int32_t maiorVotado() const { return maior_; }

  // Finds peak k (0 = highest, k at most 59): each later peak lies 6 degrees
  // or more from every earlier one. Writes the peak's rotation, its bin and
  // its smoothed height (-1 when no position qualified).
  void procuraPico(int32_t* rotacao, int32_t* alturaBruta, int32_t* alturaSuavizada, int32_t k);

 private:
  static int32_t indice(int32_t angulo);  // angle brought into -179..180, plus 179

  int32_t bins_[kBinsRotacaoComCopia] = {};
  int32_t menor_ = 181;   // lowest voted angle
  int32_t maior_ = -180;  // highest voted angle
  int32_t total_ = 0;
};

}  // namespace ridgel
