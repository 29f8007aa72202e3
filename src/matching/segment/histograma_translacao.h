// Translation votes of the segment matcher: a grid of 10-pixel cells covering
// -maxX..maxX by -maxY..maxY, and the search for its weighted peak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ridgel {

inline constexpr int32_t kCelulaTranslacao = 10;  // pixels per cell side
inline constexpr int32_t kVotosCelulaMaximos = 255;

// Not thread-safe. The voted bounds are reset by limpa, so a peak depends only
// on the votes since the last clear.
class HistogramaTranslacao {
 public:
  // Rows maxX / 5, columns maxY / 5, all zero. Throws std::bad_alloc.
  HistogramaTranslacao(int32_t maxX, int32_t maxY);

  // A translation outside the grid is not counted.
  void vota(int32_t tx, int32_t ty);
  // Lowers the cell unless it is 0; the total drops in every case.
  void retira(int32_t tx, int32_t ty);
  // Every cell, the total and the voted bounds back to empty.
  void limpa();
  int32_t total() const { return total_; }
  int32_t valor(int32_t tx, int32_t ty) const;  // 0 outside the grid
  // Row above 1, 1, 1; own row 1, 2, 1; the cell below 3.
  int32_t valorPonderado(int32_t linha, int32_t coluna) const;

  // Scans every voted cell, bounds included: weight = its eight neighbours
  // + 3 x the cell; the first cell in row-major order wins ties. Writes the
  // cell's corner translation, its votes and the weight; weight -1 (and
  // translation 0, 0) when nothing was voted.
  void procuraPico(int32_t* tx, int32_t* ty, int32_t* alturaBruta, int32_t* alturaPonderada) const;

  int32_t linhas() const { return linhas_; }
  int32_t colunas() const { return colunas_; }

 private:
  // Cell of a translation; false when it lies outside the grid.
  bool celula(int32_t tx, int32_t ty, int32_t* linha, int32_t* coluna) const;
  int32_t em(int32_t linha, int32_t coluna) const;  // 0 outside the grid
  size_t posicao(int32_t linha, int32_t coluna) const {
    return static_cast<size_t>(linha + 1) * static_cast<size_t>(colunas_ + 2) +
           static_cast<size_t>(coluna + 1);
  }

  std::vector<uint8_t> celulas_;  // (linhas_ + 2) x (colunas_ + 2), row-major, bordered
  int32_t linhas_ = 0;
  int32_t colunas_ = 0;
  int16_t linhaMin_ = 0;
  int16_t linhaMax_ = -1;
  int16_t colunaMin_ = 0;
  int16_t colunaMax_ = -1;
  int32_t deslocamentoX_ = 0;
  int32_t deslocamentoY_ = 0;
  int32_t total_ = 0;
};

}  // namespace ridgel
