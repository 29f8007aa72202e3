// Joint rotation and translation votes: 180 planes of 2 degrees, each a grid
// of 128 x 128 cells of 10 pixels. Only matcher operations that the match
// roads do not use vote here.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel {

inline constexpr int32_t kPlanosAcumulador = 180;
inline constexpr int32_t kLadoAcumulador = 128;

// Not thread-safe.
class AcumuladorRotacaoTranslacao {
 public:
  // Throws std::bad_alloc. The cells start cleared.
  AcumuladorRotacaoTranslacao(int32_t maxX, int32_t maxY);

  // Ignored unless a is in -180..180 and the translation falls in a cell.
  void vota(int32_t a, int32_t tx, int32_t ty);
  void retira(int32_t a, int32_t tx, int32_t ty);
  // Cells and count to 0; the voted bounds are kept.
  void limpa();
  int32_t total() const { return total_; }
  int32_t valor(int32_t a, int32_t tx, int32_t ty) const;  // 0 outside
  int32_t somaVizinhanca(int32_t plano, int32_t linha, int32_t coluna) const;
  // The largest sum of the 3 x 3 neighbourhoods of planes p and p + 1 plus
  // the centre of p + 1 over the cells strictly inside the voted bounds.
  // Height -1 when nothing was scanned.
  void procuraPico(int32_t* rotacao, int32_t* tx, int32_t* ty, int32_t* alturaBruta,
                   int32_t* altura) const;

 private:
  bool celula(int32_t a, int32_t tx, int32_t ty, int32_t* p, int32_t* i, int32_t* j) const;
  int32_t em(int32_t p, int32_t i, int32_t j) const;  // 0 outside
  int32_t soma3x3(int32_t p, int32_t i, int32_t j) const;

  std::vector<uint8_t> celulas_;
  int16_t planoMin_ = kPlanosAcumulador;
  int16_t planoMax_ = -1;
  int16_t linhaMin_ = kLadoAcumulador;
  int16_t linhaMax_ = -1;
  int16_t colunaMin_ = kLadoAcumulador;
  int16_t colunaMax_ = -1;
  int32_t deslocamentoX_ = 0;
  int32_t deslocamentoY_ = 0;
  int32_t total_ = 0;
};

}  // namespace ridgel
