// Synthetic minutia graphs for the graph matcher's tests: a random graph of
// well-separated minutiae, and a distorted copy (turned, shifted, jittered,
// some minutiae dropped, some spurious ones added) that remembers which
// original minutia each of its minutiae came from.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/minutia_graph.h"

namespace ridgel {
namespace testing_graphs {

inline bool farFromAll(const MinutiaGraph& g, int x, int y, int spacing) {
  for (uint32_t i = 0; i < g.minutiaCount; ++i) {
    const int dx = g.minutiae[i].x - x;
    const int dy = g.minutiae[i].y - y;
    if (dx * dx + dy * dy < spacing * spacing) return false;
  }
  return true;
}

inline void addAt(MinutiaGraph* g, int x, int y, int angle, std::mt19937& rng) {
  GraphMinutia m;
  m.x = int16_t(x);
  m.y = int16_t(y);
  m.angle = int16_t(((angle % 360) + 360) % 360);
  m.type = int8_t(1 + rng() % 2);
  g->minutiae[g->minutiaCount++] = m;
}

inline void finish(MinutiaGraph* g) {
  updateBounds(g);
  buildGraphEdges(g, true, true, 8, 4);
}

// count minutiae at least spacing apart inside 60..340 x 60..440.
inline MinutiaGraphPtr randomGraph(std::mt19937& rng, int count, int spacing = 12) {
  MinutiaGraphPtr g(newMinutiaGraph(400, 10));
  while (int(g->minutiaCount) < count) {
    const int x = 60 + int(rng() % 281);
    const int y = 60 + int(rng() % 381);
    if (farFromAll(*g, x, y, spacing)) addAt(g.get(), x, y, int(rng() % 360), rng);
  }
  finish(g.get());
  return g;
}

struct DistortedCopy {
  MinutiaGraphPtr graph;
  std::vector<int> origin;  // original index per minutia, -1 for a spurious one
};

// Turns counter-clockwise on screen by degrees about (200, 250), shifts,
// jitters by up to 1 px and 3 degrees, drops every tenth minutia, adds
// spurious ones.
inline DistortedCopy distortedCopy(const MinutiaGraph& source, std::mt19937& rng, double degrees,
                                   int shiftX, int shiftY, int spurious) {
  DistortedCopy copy;
  copy.graph.reset(newMinutiaGraph(400, 10));
  const double r = degrees * 3.141592653589793 / 180.0;
  const double c = std::cos(r);
  const double s = std::sin(r);
  std::uniform_int_distribution<int> pixel(-1, 1);
  std::uniform_int_distribution<int> turn(-3, 3);
  for (uint32_t i = 0; i < source.minutiaCount; ++i) {
    if (i % 10 == 9) continue;
    const GraphMinutia& m = source.minutiae[i];
    const double x = m.x - 200.0;
    const double y = m.y - 250.0;
    const int nx = int(std::lround(200.0 + c * x + s * y)) + shiftX + pixel(rng);
    const int ny = int(std::lround(250.0 - s * x + c * y)) + shiftY + pixel(rng);
    addAt(copy.graph.get(), nx, ny, m.angle + int(std::lround(degrees)) + turn(rng), rng);
    copy.origin.push_back(int(i));
  }
  for (int added = 0; added < spurious;) {
    const int x = 60 + int(rng() % 281);
    const int y = 60 + int(rng() % 381);
    if (!farFromAll(*copy.graph, x, y, 12)) continue;
    addAt(copy.graph.get(), x, y, int(rng() % 360), rng);
    copy.origin.push_back(-1);
    ++added;
  }
  finish(copy.graph.get());
  return copy;
}

}  // namespace testing_graphs
}  // namespace ridgel
