// Joint rotation and translation accumulator.
#include "matching/segment/acumulador_rotacao_translacao.h"

#include <algorithm>

namespace ridgel {

namespace {
// Ten pixels per cell side: with maxX 300, a translation of -45 shifts to x = 255 and lands in row
// 25. The 128 rows cover shifted x from 0 to 1279.
constexpr int32_t kCelula = 10;
constexpr size_t kCelulasPlano = static_cast<size_t>(kLadoAcumulador) * kLadoAcumulador;
}  // namespace

// All 180 x 128 x 128 cells start at 0. The maxX and maxY offsets shift a translation so that
// -maxX falls at x = 0.
AcumuladorRotacaoTranslacao::AcumuladorRotacaoTranslacao(int32_t maxX, int32_t maxY)
    : celulas_(kCelulasPlano * kPlanosAcumulador, 0), deslocamentoX_(maxX), deslocamentoY_(maxY) {}

// Each plane spans two degrees: a = 37 gives 217 / 2 = plane 108, and a = -179 shares plane 0 with
// -180. A rotation of 180 is folded onto -180, so both use plane 0.
bool AcumuladorRotacaoTranslacao::celula(int32_t a, int32_t tx, int32_t ty, int32_t* p,
                                         int32_t* i, int32_t* j) const {
  if (a < -180 || a > 180) return false;
  if (a == 180) a = -180;
  // The sum is taken in 64 bits so that adding the offset cannot overflow, whatever the
  // translation.
  const int64_t x = static_cast<int64_t>(tx) + deslocamentoX_;
  const int64_t y = static_cast<int64_t>(ty) + deslocamentoY_;
  if (x < 0 || y < 0 || x / kCelula >= kLadoAcumulador || y / kCelula >= kLadoAcumulador) {
    return false;
  }
  *p = (a + 180) / 2;
  *i = static_cast<int32_t>(x / kCelula);
  *j = static_cast<int32_t>(y / kCelula);
  return true;
}

// Out-of-range indices read as 0. This lets the neighbourhood sums touch rows, columns and planes
// p + 1 or p + 2 past the edges without their own tests; planes do not wrap.
int32_t AcumuladorRotacaoTranslacao::em(int32_t p, int32_t i, int32_t j) const {
  if (p < 0 || p >= kPlanosAcumulador || i < 0 || i >= kLadoAcumulador || j < 0 ||
      j >= kLadoAcumulador) {
    return 0;
  }
  return celulas_[static_cast<size_t>(p) * kCelulasPlano + static_cast<size_t>(i) * kLadoAcumulador + j];
}

int32_t AcumuladorRotacaoTranslacao::soma3x3(int32_t p, int32_t i, int32_t j) const {
  int32_t soma = 0;
  for (int32_t di = -1; di <= 1; ++di) {
    for (int32_t dj = -1; dj <= 1; ++dj) soma += em(p, i + di, j + dj);
  }
  return soma;
}

void AcumuladorRotacaoTranslacao::vota(int32_t a, int32_t tx, int32_t ty) {
  int32_t p = 0, i = 0, j = 0;
  if (!celula(a, tx, ty, &p, &i, &j)) return;
  uint8_t& c = celulas_[static_cast<size_t>(p) * kCelulasPlano + static_cast<size_t>(i) * kLadoAcumulador + j];
  // The cell saturates at 255, but the total still counts the vote.
  if (c < 255) ++c;
  // The bounds only grow, and limpa leaves them as they are, so a later peak search still scans
  // the area of earlier votes.
  planoMin_ = static_cast<int16_t>(std::min<int32_t>(planoMin_, p));
  planoMax_ = static_cast<int16_t>(std::max<int32_t>(planoMax_, p));
  linhaMin_ = static_cast<int16_t>(std::min<int32_t>(linhaMin_, i));
  linhaMax_ = static_cast<int16_t>(std::max<int32_t>(linhaMax_, i));
  colunaMin_ = static_cast<int16_t>(std::min<int32_t>(colunaMin_, j));
  colunaMax_ = static_cast<int16_t>(std::max<int32_t>(colunaMax_, j));
  ++total_;
}

// A translation outside the grid changes nothing. Inside the grid the total drops even when the
// cell was already 0.
void AcumuladorRotacaoTranslacao::retira(int32_t a, int32_t tx, int32_t ty) {
  int32_t p = 0, i = 0, j = 0;
  if (!celula(a, tx, ty, &p, &i, &j)) return;
  uint8_t& c = celulas_[static_cast<size_t>(p) * kCelulasPlano + static_cast<size_t>(i) * kLadoAcumulador + j];
  if (c > 0) --c;
  --total_;
}

void AcumuladorRotacaoTranslacao::limpa() {
  std::fill(celulas_.begin(), celulas_.end(), 0);
  total_ = 0;
}

int32_t AcumuladorRotacaoTranslacao::valor(int32_t a, int32_t tx, int32_t ty) const {
  int32_t p = 0, i = 0, j = 0;
  return celula(a, tx, ty, &p, &i, &j) ? em(p, i, j) : 0;
}

int32_t AcumuladorRotacaoTranslacao::somaVizinhanca(int32_t plano, int32_t linha,
                                                    int32_t coluna) const {
  // Plane plane + 2 adds its 3 x 3 block, while plane + 1 adds only its centre. Beyond plane 179
  // both read 0.
  return soma3x3(plano + 2, linha, coluna) + em(plano + 1, linha, coluna);
}

// The reported rotation is the first angle of plane plane + 1: plane 108 gives 109 * 2 - 180 = 38.
// The translation is the cell's lower corner: row 25 with maxX 300 gives 250 - 300 = -50. When
// nothing is scanned, plane, row and column stay 0, so the outputs are -178, -maxX and -maxY.
void AcumuladorRotacaoTranslacao::procuraPico(int32_t* rotacao, int32_t* tx, int32_t* ty,
                                              int32_t* alturaBruta, int32_t* altura) const {
  int32_t melhor = -1;
  int32_t bruta = 0, plano = 0, linha = 0, coluna = 0;
  // With no votes the plane range is empty (180..-1). The row and column loops skip the bounds
  // themselves, so when only one row or column was voted, nothing is scanned.
  for (int32_t p = planoMin_; p <= planoMax_; ++p) {
    for (int32_t i = linhaMin_ + 1; i < linhaMax_; ++i) {
      for (int32_t j = colunaMin_ + 1; j < colunaMax_; ++j) {
        // The centre of plane p + 1 is counted twice, once in its 3 x 3 sum and once alone. Strict
        // > keeps the first cell in plane, row, column order when scores tie.
        const int32_t s = soma3x3(p, i, j) + soma3x3(p + 1, i, j) + em(p + 1, i, j);
        if (s > melhor) {
          melhor = s;
          bruta = em(p, i, j);
          plano = p;
          linha = i;
          coluna = j;
        }
      }
    }
  }
  *rotacao = (plano + 1) * 2 - 180;
  *tx = linha * kCelula - deslocamentoX_;
  *ty = coluna * kCelula - deslocamentoY_;
  *alturaBruta = bruta;
  *altura = melhor;
}

}  // namespace ridgel
