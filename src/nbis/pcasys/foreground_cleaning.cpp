// Foreground clean-up, edge fitting and window placement.
#include "nbis/pcasys/foreground_cleaning.h"

#include <cmath>
#include <cstdlib>

namespace ridgel::nbis {

namespace {

constexpr int kBlock = 8;

// Least-squares line y = a x + b through integer points. False when fewer
// than two points or all x are equal.
bool fitLine(const std::vector<int>& xs, const std::vector<int>& ys, float* a) {
  const int n = static_cast<int>(xs.size());
  if (n < 2) return false;
  int sumx = 0, sumy = 0, sumxy = 0, sumx2 = 0;
  for (int i = 0; i < n; ++i) {
    sumx += xs[static_cast<size_t>(i)];
    sumy += ys[static_cast<size_t>(i)];
    sumxy += xs[static_cast<size_t>(i)] * ys[static_cast<size_t>(i)];
    sumx2 += xs[static_cast<size_t>(i)] * xs[static_cast<size_t>(i)];
  }
  const int denom = n * sumx2 - sumx * sumx;
  if (denom == 0) return false;
  *a = static_cast<float>(n * sumxy - sumx * sumy) / static_cast<float>(denom);
  return true;
}

// First on block of row y from the left (fromRight: from the right), or -1.
int rowEdge(const BlockMap& m, int y, bool fromRight) {
  for (int i = 0; i < m.w; ++i) {
    const int x = fromRight ? m.w - 1 - i : i;
    if (m.at(x, y)) return x;
  }
  return -1;
}

// First on block of column x from the top, or -1.
int columnTop(const BlockMap& m, int x) {
  for (int y = 0; y < m.h; ++y)
    if (m.at(x, y)) return y;
  return -1;
}

// The run of edge positions through the middle line: from the middle
// outwards both ways, each side stopping at a line without an edge or a
// jump of more than one block. along is the line index, across the edge.
template <typename EdgeAt>
void edgeRun(int middle, int count, EdgeAt edgeAt, std::vector<int>* along,
             std::vector<int>* across) {
  along->clear();
  across->clear();
  const int mid = edgeAt(middle);
  if (mid < 0) return;
  along->push_back(middle);
  across->push_back(mid);
  for (int step : {-1, 1}) {
    int prev = mid;
    for (int i = middle + step; i >= 0 && i < count; i += step) {
      const int e = edgeAt(i);
      if (e < 0 || std::abs(e - prev) > 1) break;
      along->push_back(i);
      across->push_back(e);
      prev = e;
    }
  }
}

// Scans down the columns tilted by radians for the first row of the window
// width that lies on the map with at least hist_thresh on blocks; centres
// the window below it. Returns 1 (centroid used) when none does.
int decideLocation(const BlockMap& m, int xCentroid, int yCentroid, float radians,
                   const SGMNT_PRS& prs, int windowBlocksW, int windowBlocksH,
                   WindowPlacement* out) {
  const float c = static_cast<float>(std::cos(static_cast<double>(radians)));
  const float s = static_cast<float>(std::sin(static_cast<double>(radians)));
  for (int ytop = -yCentroid; ytop < m.h - yCentroid; ++ytop) {
    int count = 0;
    for (int x = -(windowBlocksW / 2); x < windowBlocksW / 2; ++x) {
      const int x2 = static_cast<int>(c * x + s * ytop + xCentroid + .5);
      const int y2 = static_cast<int>(-s * x + c * ytop + yCentroid + .5);
      if (x2 < 0 || x2 >= m.w || y2 < 0 || y2 >= m.h) {
        count = 0;
        break;
      }
      if (m.at(x2, y2)) ++count;
    }
    if (count >= prs.hist_thresh) {
      const int down = ytop + windowBlocksH / 2;
      out->xc = static_cast<int>(kBlock * (s * down + xCentroid) + .5);
      out->yc = static_cast<int>(kBlock * (c * down + yCentroid) + .5);
      return 0;
    }
  }
  out->xc = static_cast<int>(kBlock * xCentroid + .5);
  out->yc = static_cast<int>(kBlock * yCentroid + .5);
  return 1;
}

}  // namespace

void erodeBlocks(BlockMap* map) {
  const BlockMap old = *map;
  for (int y = 0; y < map->h; ++y) {
    for (int x = 0; x < map->w; ++x) {
      const bool offNeighbour = (y > 0 && !old.at(x, y - 1)) || (y < map->h - 1 && !old.at(x, y + 1)) ||
                                (x > 0 && !old.at(x - 1, y)) || (x < map->w - 1 && !old.at(x + 1, y));
      if (offNeighbour) map->on[static_cast<size_t>(y) * map->w + x] = 0;
    }
  }
}

void keepLargestBlob(BlockMap* map) {
  std::vector<int> label(map->on.size(), 0);
  std::vector<int> sizes{0};
  std::vector<size_t> stack;
  for (size_t start = 0; start < map->on.size(); ++start) {
    if (!map->on[start] || label[start] != 0) continue;
    const int id = static_cast<int>(sizes.size());
    int size = 0;
    stack.push_back(start);
    label[start] = id;
    while (!stack.empty()) {
      const size_t p = stack.back();
      stack.pop_back();
      ++size;
      const int x = static_cast<int>(p % map->w), y = static_cast<int>(p / map->w);
      const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || nx[k] >= map->w || ny[k] < 0 || ny[k] >= map->h) continue;
        const size_t q = static_cast<size_t>(ny[k]) * map->w + nx[k];
        if (map->on[q] && label[q] == 0) {
          label[q] = id;
          stack.push_back(q);
        }
      }
    }
    sizes.push_back(size);
  }
  int best = 0;
  for (int id = 1; id < static_cast<int>(sizes.size()); ++id)
    if (best == 0 || sizes[static_cast<size_t>(id)] > sizes[static_cast<size_t>(best)]) best = id;
  for (size_t p = 0; p < map->on.size(); ++p) map->on[p] = label[p] == best && best != 0 ? 1 : 0;
}

void fillRowsAndColumns(BlockMap* map) {
  for (int y = 0; y < map->h; ++y) {
    const int first = rowEdge(*map, y, false);
    if (first < 0) continue;
    const int last = rowEdge(*map, y, true);
    for (int x = first; x <= last; ++x) map->on[static_cast<size_t>(y) * map->w + x] = 1;
  }
  for (int x = 0; x < map->w; ++x) {
    const int first = columnTop(*map, x);
    if (first < 0) continue;
    int last = map->h - 1;
    while (!map->at(x, last)) --last;
    for (int y = first; y <= last; ++y) map->on[static_cast<size_t>(y) * map->w + x] = 1;
  }
}

bool cleanForeground(BlockMap* map, const SGMNT_PRS& prs, int* xCentroid, int* yCentroid) {
  for (int i = 0; i < prs.nerode; ++i) erodeBlocks(map);
  bool empty = true;
  for (uint8_t b : map->on) empty = empty && b == 0;
  if (empty) return false;
  if (prs.rsblobs != 0) keepLargestBlob(map);
  if (prs.fill != 0) fillRowsAndColumns(map);
  int k1x = 0, k1y = 0, k2 = 0;
  for (int y = 0; y < map->h; ++y) {
    for (int x = 0; x < map->w; ++x) {
      if (!map->at(x, y)) continue;
      k1x += x;
      k1y += y;
      ++k2;
    }
  }
  *xCentroid = static_cast<int>(static_cast<float>(k1x) / static_cast<float>(k2) + .5);
  *yCentroid = static_cast<int>(static_cast<float>(k1y) / static_cast<float>(k2) + .5);
  return true;
}

WindowPlacement placeWindow(const BlockMap& map, int xCentroid, int yCentroid,
                            const SGMNT_PRS& prs, int windowBlocksW, int windowBlocksH) {
  WindowPlacement out;
  auto fallBack = [&](int offset) {
    out.radians = 0.0f;
    out.code = decideLocation(map, xCentroid, yCentroid, 0.0f, prs, windowBlocksW,
                              windowBlocksH, &out) + offset;
    return out;
  };
  std::vector<int> along, across;
  float slope[3];
  // Left edge: x as a function of y; top edge: y of x (its slope negated);
  // right edge: x of y.
  for (int edge = 0; edge < 3; ++edge) {
    if (edge == 1) {
      edgeRun(map.w / 2, map.w, [&](int x) { return columnTop(map, x); }, &along, &across);
    } else {
      const bool right = edge == 2;
      edgeRun(map.h / 2, map.h, [&](int y) { return rowEdge(map, y, right); }, &along, &across);
    }
    if (static_cast<int>(along.size()) < prs.min_n) return fallBack(1);
    float a = 0.0f;
    if (!fitLine(along, across, &a)) return fallBack(3);
    slope[edge] = edge == 1 ? -a : a;
  }
  const float average = (slope[0] + slope[1] + slope[2]) / 3;
  for (float s : slope)
    if (std::fabs(static_cast<double>(s - average)) > prs.slope_thresh) return fallBack(5);
  out.radians = static_cast<float>(std::atan(static_cast<double>(average)));
  out.code = decideLocation(map, xCentroid, yCentroid, out.radians, prs, windowBlocksW,
                            windowBlocksH, &out) != 0 ? 7 : 0;
  return out;
}

}  // namespace ridgel::nbis
