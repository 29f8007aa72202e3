// Templates with ridge polylines for the second-stage tests: each polyline
// becomes one curve (id = position + 1) once the template builds its curves.
#pragma once

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel::test {

using Polilinha = std::vector<std::pair<int, int>>;

inline constexpr TemplateLimits kLimitesCurvas{500, 500, 100, 1000};

// Appends the polylines to t's store (first..last each).
inline void acrescentaPolilinhas(RdTemplate& t, const std::vector<Polilinha>& linhas) {
  for (const Polilinha& linha : linhas) {
    Polyline& p = t.polylines()[t.polylineCount++];
    p.first = t.pointCount;
    for (const auto& [x, y] : linha) {
      t.points()[t.pointCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    p.last = t.pointCount - 1;
  }
}

// A straight horizontal polyline from x0 to x1 at height y.
inline Polilinha horizontal(int x0, int x1, int y) { return {{x0, y}, {x1, y}}; }

// n gently waving ridges `espaco` pixels apart from x0 to x1, shifted by
// (dx, dy): points every 10 pixels, y = top + espaco i + 3 sin(x / 15).
inline std::vector<Polilinha> cristasOnduladas(int n, int espaco, int dx = 0, int dy = 0) {
  std::vector<Polilinha> linhas;
  for (int i = 0; i < n; ++i) {
    Polilinha l;
    for (int x = 60; x <= 260; x += 10) {
      const int y = 150 + espaco * i + static_cast<int>(std::lround(3 * std::sin(x / 15.0)));
      l.emplace_back(x + dx, y + dy);
    }
    linhas.push_back(l);
  }
  return linhas;
}

// A ridge minutia at each end of every polyline, angles pointing outwards.
inline void minuciasNasPontas(RdTemplate& t, const std::vector<Polilinha>& linhas) {
  for (const Polilinha& l : linhas) {
    for (const auto& [p, angulo] : {std::make_pair(l.front(), 180), std::make_pair(l.back(), 0)}) {
      Minutia m;
      m.x = static_cast<int16_t>(p.first);
      m.y = static_cast<int16_t>(p.second);
      m.type = kMinutiaEnding;
      m.angle = static_cast<int16_t>(angulo);
      t.minutiae[t.minutiaCount++] = m;
    }
  }
}

}  // namespace ridgel::test
