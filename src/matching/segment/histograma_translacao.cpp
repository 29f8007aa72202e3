// Translation grid of the segment matcher.
#include "matching/segment/histograma_translacao.h"

#include <algorithm>
#include <cstddef>

namespace ridgel {

// Rows of maxX / 5 cells, each 10 pixels, span 2 x maxX: maxX 300 gives 60 rows covering
// -300..299. A negative maximum gives 0 rows, so every translation falls outside.
HistogramaTranslacao::HistogramaTranslacao(int32_t maxX, int32_t maxY)
    : linhas_(std::max(maxX / 5, 0)),
      colunas_(std::max(maxY / 5, 0)),
      deslocamentoX_(maxX),
      deslocamentoY_(maxY) {
  // One empty cell of border on every side, so the peak search reads the
  // neighbours of an edge cell without bounds tests.
  celulas_.assign(static_cast<size_t>(linhas_ + 2) * static_cast<size_t>(colunas_ + 2), 0);
  // Also sets the voted bounds to an empty range.
  limpa();
}

bool HistogramaTranslacao::celula(int32_t tx, int32_t ty, int32_t* linha, int32_t* coluna) const {
  const int64_t x = static_cast<int64_t>(tx) + deslocamentoX_;
  const int64_t y = static_cast<int64_t>(ty) + deslocamentoY_;
  if (x < 0 || y < 0) return false;
  const int64_t i = x / kCelulaTranslacao;
  const int64_t j = y / kCelulaTranslacao;
  // With maxX 300, tx = -45 gives x = 255 and row 25. tx = 300 gives row 60, one past the last,
  // and is refused.
  if (i >= linhas_ || j >= colunas_) return false;
  *linha = static_cast<int32_t>(i);
  *coluna = static_cast<int32_t>(j);
  return true;
}

int32_t HistogramaTranslacao::em(int32_t linha, int32_t coluna) const {
  if (linha < 0 || linha >= linhas_ || coluna < 0 || coluna >= colunas_) return 0;
  return celulas_[posicao(linha, coluna)];
}

void HistogramaTranslacao::vota(int32_t tx, int32_t ty) {
  int32_t i = 0;
  int32_t j = 0;
  if (!celula(tx, ty, &i, &j)) return;
  uint8_t& c = celulas_[posicao(i, j)];
  // The cell saturates at 255, but the total counts every vote inside the grid.
  if (c < kVotosCelulaMaximos) ++c;
  linhaMin_ = static_cast<int16_t>(std::min<int32_t>(linhaMin_, i));
  linhaMax_ = static_cast<int16_t>(std::max<int32_t>(linhaMax_, i));
  colunaMin_ = static_cast<int16_t>(std::min<int32_t>(colunaMin_, j));
  colunaMax_ = static_cast<int16_t>(std::max<int32_t>(colunaMax_, j));
  ++total_;
}

void HistogramaTranslacao::retira(int32_t tx, int32_t ty) {
  int32_t i = 0;
  int32_t j = 0;
  if (celula(tx, ty, &i, &j)) {
    uint8_t& c = celulas_[posicao(i, j)];
    if (c > 0) --c;
  }
  // Unlike vota, the total drops even for a translation outside the grid.
  --total_;
}

void HistogramaTranslacao::limpa() {
  std::fill(celulas_.begin(), celulas_.end(), 0);
  total_ = 0;
  // Minimums start at the grid size and maximums at -1, so any vote sets both and an empty
  // histogram scans nothing.
  linhaMin_ = static_cast<int16_t>(linhas_);
  linhaMax_ = -1;
  colunaMin_ = static_cast<int16_t>(colunas_);
  colunaMax_ = -1;
}

int32_t HistogramaTranslacao::valor(int32_t tx, int32_t ty) const {
  int32_t i = 0;
  int32_t j = 0;
  return celula(tx, ty, &i, &j) ? em(i, j) : 0;
}

// Cells outside the grid count as 0 through em. These weights differ from the ones procuraPico
// uses.
int32_t HistogramaTranslacao::valorPonderado(int32_t linha, int32_t coluna) const {
  return em(linha - 1, coluna - 1) + em(linha - 1, coluna) + em(linha - 1, coluna + 1) +
         em(linha, coluna - 1) + 2 * em(linha, coluna) + em(linha, coluna + 1) +
         3 * em(linha + 1, coluna);
}

void HistogramaTranslacao::procuraPico(int32_t* tx, int32_t* ty, int32_t* alturaBruta,
                                       int32_t* alturaPonderada) const {
  int32_t melhor = -1;
  int32_t bruta = 0;
  int32_t linha = 0;
  int32_t coluna = 0;
  // achou tells a real peak from none. With votes, the first scanned cell has weight 0 or more and
  // beats -1, so only an empty scan leaves achou false. The reported translation is the cell's
  // lower corner: row 25 with maxX 300 gives 250 - 300 = -50.
  bool achou = false;
  // This is the row stride of the bordered array. Edge cells read the zero border through the
  // negative and positive stride offsets.
  const ptrdiff_t passo = static_cast<ptrdiff_t>(colunas_) + 2;
  for (int32_t i = linhaMin_; i <= linhaMax_; ++i) {
    for (int32_t j = colunaMin_; j <= colunaMax_; ++j) {
      const uint8_t* p = celulas_.data() + posicao(i, j);
      const int32_t c = p[0];
      const int32_t w = p[-passo - 1] + p[-passo] + p[-passo + 1] + p[-1] + p[1] +
                        p[passo - 1] + p[passo] + p[passo + 1] + 3 * c;
      if (w > melhor) {
        melhor = w;
        bruta = c;
        linha = i;
        coluna = j;
        achou = true;
      }
    }
  }
  *tx = achou ? linha * kCelulaTranslacao - deslocamentoX_ : 0;
  *ty = achou ? coluna * kCelulaTranslacao - deslocamentoY_ : 0;
  *alturaBruta = bruta;
  *alturaPonderada = melhor;
}

}  // namespace ridgel
