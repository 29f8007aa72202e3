// GradeCurvas: the second stage's grid of curve points. Painting a
// template's curves into it links every curve point to the nearest point of
// the neighbouring curve on each side, and every minutia to the curve end
// (or bifurcation branch) it sits on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "features/template/template_curve.h"

namespace ridgel {

class RdTemplate;

// Not thread-safe: one per session. Not copyable. The cells are allocated
// on the first painting and reused after that.
class GradeCurvas {
 public:
  // Rays are 7 tangents long and at most 100 cells; the tangent spans 5
  // points.
  static constexpr int kRaio = 7;
  static constexpr int kCelulasRaioMaximo = 100;
  static constexpr int kPassoTangente = 5;
  // Curves of this many points or fewer get no neighbour links.
  static constexpr int kPontosSemVizinhos = 10;
  // Curves of this many points or fewer link no minutia; an end links a
  // minutia within kDistanciaPonta pixels in x and in y.
  static constexpr int kPontosSemMinucias = 9;
  static constexpr int kDistanciaPonta = 4;
  // The bifurcation rule compares the points this far in from the ends.
  static constexpr int kPontoInterno = 8;

  enum Lado { kLadoA = 0, kLadoB = 1 };

  // A grid of maxX rows of maxY cells, each within the bounds a template's
  // limits can have (0 .. 4000 rows, 0 .. 8000 cells a row).
  GradeCurvas(int32_t maxY, int32_t maxX);
  GradeCurvas(const GradeCurvas&) = delete;
  GradeCurvas& operator=(const GradeCurvas&) = delete;

  // Builds the template's curves when it has none; unless they are painted
  // already, clears the grid, links the minutiae and the curve neighbours
  // and marks the template painted. Throws std::bad_alloc when the grid
  // cannot be allocated.
  void pinta(RdTemplate& t);

  // Sets every minutia's curveIndex (the curve's id, 0 when none) and
  // curvePoint from the template's curves.
  static void ligaMinuciasCurvas(RdTemplate& t);
  // Paints the current curves, then links each point of every curve longer
  // than kPontosSemVizinhos to the first other curve along each normal.
  void ligaVizinhos();
  // Looks at (x, y) and its four neighbours for a point of another curve;
  // links it on the side's link when found. True when that side is linked.
  bool sondaCelula(int x, int y, CurvePoint& ponto, Lado lado) const;

  struct Celula2D {
    int x;
    int y;
  };
  using Raio = std::array<Celula2D, kCelulasRaioMaximo>;
  // The Bresenham cells from (x0, y0) to (x1, y1), both included, at most
  // kCelulasRaioMaximo of them; returns how many were written.
  static int rasterizaLinha(int x0, int y0, int x1, int y1, Raio& celulas);

  int32_t altura() const { return altura_; }
  int32_t largura() const { return largura_; }

 private:
  struct Celula {
    int16_t id = -1;
    int16_t index = -1;
  };

  void pintaPontos();
  // Index of cell (x, y) in celulas_, or -1 outside the grid.
  int64_t indiceCelula(int x, int y) const;
  void sondaRaio(CurvePoint& ponto, int x1, int y1, Lado lado) const;

  TemplateCurve* curvas_ = nullptr;
  std::vector<Celula> celulas_;  // row x holds cells y = 0 .. altura_ - 1
  int32_t altura_;
  int32_t largura_;
  int32_t numeroCurvas_ = 0;
};

}  // namespace ridgel
