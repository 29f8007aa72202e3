// Painting a template's curves into the grid: minutia links, then the
// neighbouring curve on each side of every curve point.
#include "matching/curves/grade_curvas.h"

#include <algorithm>
#include <cstdlib>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// One curve end near a minutia: the end point, the point kPontoInterno in from it, and the curve's
// id.
struct Candidato {
  const CurvePoint* ponta;
  const CurvePoint* interno;
  int32_t curva;
};

int64_t distancia2(const CurvePoint& a, const CurvePoint& b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// A square window, not a circle: a point kDistanciaPonta away on both axes still counts as near.
bool perto(const CurvePoint& p, const Minutia& m) {
  return std::abs(p.x - m.x) <= GradeCurvas::kDistanciaPonta &&
         std::abs(p.y - m.y) <= GradeCurvas::kDistanciaPonta;
}

// Three curve ends at one minutia: of the two whose inner points lie
// closest together, the one whose end lies farther from the third.
const Candidato& ramoDaBifurcacao(const Candidato c[3]) {
  // The two curves whose inner points lie closest form the pair p, q and the remaining one is
  // impar; with d01 = 4, d02 = 50 and d12 = 30 the pair is 0 and 1. On equal end distances p is
  // returned.
  const int64_t d01 = distancia2(*c[0].interno, *c[1].interno);
  const int64_t d02 = distancia2(*c[0].interno, *c[2].interno);
  const int64_t d12 = distancia2(*c[1].interno, *c[2].interno);
  int p = 0, q = 2, impar = 1;
  if (d01 < d02 && d01 < d12) {
    p = 0, q = 1, impar = 2;
  } else if ((d12 <= d01 && d01 < d02) || (d12 <= d02 && d02 <= d01)) {
    p = 1, q = 2, impar = 0;
  }
  const int64_t dp = distancia2(*c[p].ponta, *c[impar].ponta);
  const int64_t dq = distancia2(*c[q].ponta, *c[impar].ponta);
  return dq > dp ? c[q] : c[p];
}

}  // namespace

GradeCurvas::GradeCurvas(int32_t maxY, int32_t maxX)
    : altura_(std::clamp(maxY, 0, RdTemplate::kLargestMaxY)),
      largura_(std::clamp(maxX, 0, RdTemplate::kLargestMaxX)) {}

// Cells are stored column by column: with a height of 100, cell (3, 7) is 307; anything outside
// the grid gives -1.
int64_t GradeCurvas::indiceCelula(int x, int y) const {
  if (x < 0 || y < 0 || x >= largura_ || y >= altura_) return -1;
  return int64_t{x} * altura_ + y;
}

// The curvesPainted flag makes painting happen once per template; the grid is cleared and resized
// for each template painted.
void GradeCurvas::pinta(RdTemplate& t) {
  if (!t.curves) t.constroiCurvas();
  if (t.curvesPainted) return;
  celulas_.assign(static_cast<size_t>(largura_) * static_cast<size_t>(altura_), Celula());
  curvas_ = t.curves.get();
  numeroCurvas_ = t.curveCount;
  ligaMinuciasCurvas(t);
  ligaVizinhos();
  t.curvesPainted = 1;
}

void GradeCurvas::ligaMinuciasCurvas(RdTemplate& t) {
  for (int32_t i = 0; i < t.minutiaCount; ++i) {
    Minutia& m = t.minutiae[i];
    m.curveIndex = 0;
    Candidato candidatos[3];
    int encontrados = 0;
    // Every curve end near the minutia overwrites the link, so unless exactly three ends are found
    // the last one stands; only the first three are kept as candidates.
    auto acrescenta = [&](const CurvePoint& ponta, const CurvePoint& interno, int32_t curva) {
      if (encontrados < 3) candidatos[encontrados] = {&ponta, &interno, curva};
      ++encontrados;
      m.curveIndex = static_cast<int16_t>(curva);
      m.curvePoint = ponta.index;
    };
    for (int32_t c = 0; c < t.curveCount; ++c) {
      const TemplateCurve& curva = t.curves[c];
      const int n = curva.used();
      if (n <= kPontosSemMinucias) continue;
      if (perto(curva.points[0], m)) acrescenta(curva.points[0], curva.points[kPontoInterno], curva.id);
      if (perto(curva.points[n - 1], m)) {
        acrescenta(curva.points[n - 1], curva.points[n - kPontoInterno], curva.id);
      }
    }
    // With exactly three ends the minutia is attached to the chosen branch's inner point rather
    // than its end.
    if (encontrados == 3) {
      const Candidato& ramo = ramoDaBifurcacao(candidatos);
      m.curveIndex = static_cast<int16_t>(ramo.curva);
      m.curvePoint = ramo.interno->index;
    }
  }
}

// Where curves share a cell, the curve painted later overwrites it.
void GradeCurvas::pintaPontos() {
  for (int32_t c = 0; c < numeroCurvas_; ++c) {
    const TemplateCurve& curva = curvas_[c];
    for (int k = 0; k < curva.used(); ++k) {
      const CurvePoint& p = curva.points[k];
      const int64_t i = indiceCelula(p.x, p.y);
      if (i >= 0) celulas_[static_cast<size_t>(i)] = {static_cast<int16_t>(curva.id), p.index};
    }
  }
}

// A side already linked is left as it is; otherwise the cell and its four neighbours are tried and
// the first holding another curve becomes the link.
bool GradeCurvas::sondaCelula(int x, int y, CurvePoint& ponto, Lado lado) const {
  uint8_t& temLigacao = lado == kLadoA ? ponto.hasLinkA : ponto.hasLinkB;
  if (temLigacao) return true;
  static constexpr int kVizinhos[6][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 0}, {0, 1}, {0, -1}};
  for (const auto& d : kVizinhos) {
    const int64_t i = indiceCelula(x + d[0], y + d[1]);
    if (i < 0) continue;
    const Celula& c = celulas_[static_cast<size_t>(i)];
    if (c.id == -1 || c.id == ponto.curveId) continue;
    CurveLink& ligacao = lado == kLadoA ? ponto.linkA : ponto.linkB;
    ligacao = {c.id, c.index};
    temLigacao = 1;
    return true;
  }
  return false;
}

// Bresenham's line over all octants, both ends included, capped at kCelulasRaioMaximo cells: (0,
// 0) to (3, 1) gives (0, 0), (1, 0), (2, 1), (3, 1).
int GradeCurvas::rasterizaLinha(int x0, int y0, int x1, int y1, Raio& celulas) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int erro = dx + dy;
  int n = 0;
  for (int x = x0, y = y0; n < kCelulasRaioMaximo;) {
    celulas[n++] = {x, y};
    if (x == x1 && y == y1) break;
    const int e2 = 2 * erro;
    if (e2 >= dy) {
      erro += dy;
      x += sx;
    }
    if (e2 <= dx) {
      erro += dx;
      y += sy;
    }
  }
  return n;
}

// Probes the ray's cells from the point outward until one links.
void GradeCurvas::sondaRaio(CurvePoint& ponto, int x1, int y1, Lado lado) const {
  Raio raio;
  // The first cell is the point itself, whose own curve is skipped, so the search moves outward
  // until another curve turns up.
  const int n = rasterizaLinha(ponto.x, ponto.y, x1, y1, raio);
  for (int k = 0; k < n; ++k) {
    if (sondaCelula(raio[k].x, raio[k].y, ponto, lado)) return;
  }
}

void GradeCurvas::ligaVizinhos() {
  if (celulas_.empty()) return;
  // Every curve is painted before any ray is cast, so each point can find neighbours on any curve.
  pintaPontos();
  for (int32_t c = 0; c < numeroCurvas_; ++c) {
    TemplateCurve& curva = curvas_[c];
    const int n = curva.used();
    if (n <= kPontosSemVizinhos) continue;
    for (int k = 0; k < n; ++k) {
      CurvePoint& p = curva.points[k];
      // The tangent runs from k to k+kPassoTangente, or near the end from k-kPassoTangente to k,
      // so it always points along the curve's direction.
      const CurvePoint& a = k + kPassoTangente < n ? curva.points[k + kPassoTangente] : p;
      const CurvePoint& b = k + kPassoTangente < n ? p : curva.points[k - kPassoTangente];
      const int dx = a.x - b.x, dy = a.y - b.y;
      // The two rays reach kRaio times the tangent, turned a quarter each way: a tangent of (5, 0)
      // casts side A toward smaller y and side B toward larger y.
      sondaRaio(p, p.x + kRaio * dy, p.y - kRaio * dx, kLadoA);
      sondaRaio(p, p.x - kRaio * dy, p.y + kRaio * dx, kLadoB);
    }
  }
}

}  // namespace ridgel
