/*
 * For one trial rotation, this code works out the translation that would carry each matched edge
 * pair's B minutia onto its A minutia. It votes those translations into a coarse 2-D grid and
 * takes the densest smoothed cell as the peak. buildTranslationGrid drives the steps in order:
 * computePairTranslations fills dx and dy for every pair, then addTranslation bins each one. Pairs
 * whose cell falls outside the grid are removed from the list. findTranslationPeak then scans the
 * box of voted cells. The caller owns the grid and releases it with freeTranslationGrid.
 */
#include <algorithm>
#include <new>

#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph_match/rotation_translation_votes.h"

namespace ridgel {
namespace {

// Cells are row-major, width per row, and nothing here checks bounds, so callers must keep col and
// row inside the grid.
int32_t cellValue(const EdgeTranslationGrid& g, int32_t col, int32_t row) {
  return g.cells[size_t(row) * size_t(g.width) + size_t(col)];
}

// Eight neighbours plus the centre counted three times.
int32_t smoothedAt(const EdgeTranslationGrid& g, int32_t col, int32_t row) {
  // The centre is added twice here and once more in the loop. For example, a centre of 4 with
  // eight neighbours of 1 scores 8 + 4 + 8 = 20.
  int32_t sum = 2 * cellValue(g, col, row);
  for (int32_t r = row - 1; r <= row + 1; ++r) {
    for (int32_t c = col - 1; c <= col + 1; ++c) sum += cellValue(g, c, r);
  }
  return sum;
}

}  // namespace

int32_t computePairTranslations(EdgePair* entries, int32_t count, const MinutiaGraph* graphA,
                                const MinutiaGraph* graphB, int32_t rotation,
                                const GeometryTables* tables) {
  // Half of B's width and height, handed to turnFixedPoint as the centre of turning.
  const int32_t cx = (graphB->maxX - graphB->minX) / 2;
  const int32_t cy = (graphB->maxY - graphB->minY) / 2;
  const int32_t a = wrapDegrees(rotation);
  // Cosine and sine are scaled to 256ths and truncated, so the turning runs in integers; a cosine
  // of 0.5 gives 128.
  const int32_t kc = static_cast<int32_t>(256.0 * tables->cosine[a]);
  const int32_t ks = static_cast<int32_t>(256.0 * tables->sine[a]);
  // Each B minutia is turned once per call.
  std::vector<GraphPoint> turned;
  std::vector<uint8_t> done;
  // On allocation failure the function returns 0 and leaves every entry's dx and dy unchanged.
  try {
    turned.resize(graphB->minutiaCount);
    done.assign(graphB->minutiaCount, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    EdgePair& p = entries[i];
    // Several pairs can share a B minutia, so done caches its turned position and each minutia is
    // turned only once.
    const uint16_t b = graphB->edges[size_t(p.edgeB)].endA;
    if (!done[b]) {
      int32_t x = graphB->minutiae[b].x;
      int32_t y = graphB->minutiae[b].y;
      turnFixedPoint(&x, &y, kc, ks, cx, cy);
      turned[b] = GraphPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
      done[b] = 1;
    }
    const GraphEdge& edgeA = graphA->edges[size_t(p.edgeA)];
    // A reversed pair matches the A edge end for end, so endB is the counterpart of B's endA.
    const GraphMinutia& m = graphA->minutiae[p.reversed ? edgeA.endB : edgeA.endA];
    // Differences are truncated to 16 bits.
    p.dx = static_cast<int16_t>(m.x - turned[b].x);
    p.dy = static_cast<int16_t>(m.y - turned[b].y);
  }
  return 1;
}

int32_t addTranslation(EdgeTranslationGrid* g, int32_t dx, int32_t dy) {
  // Division truncates toward zero, and adding half the grid puts a zero translation in the centre
  // column. Every dx strictly between -kTranslationCell and kTranslationCell lands there.
  const int32_t col = dx / kTranslationCell + g->width / 2;
  const int32_t row = dy / kTranslationCell + g->height / 2;
  // A return of 0 is what makes buildTranslationGrid drop the pair.
  if (col < 0 || col >= g->width || row < 0 || row >= g->height) return 0;
  uint8_t& cell = g->cells[size_t(row) * size_t(g->width) + size_t(col)];
  // Cells saturate at 255, while count still counts every vote.
  if (cell < 255) ++cell;
  g->minCol = static_cast<int16_t>(std::min<int32_t>(g->minCol, col));
  g->maxCol = static_cast<int16_t>(std::max<int32_t>(g->maxCol, col));
  g->minRow = static_cast<int16_t>(std::min<int32_t>(g->minRow, row));
  g->maxRow = static_cast<int16_t>(std::max<int32_t>(g->maxRow, row));
  ++g->count;
  return 1;
}

int32_t findTranslationPeak(EdgeTranslationGrid* g, int32_t threshold) {
  // When no peak slots were requested, nothing is searched and found is left as it was.
  if (g->peaks.empty()) return 1;
  // A centre must score strictly more than a lone cell of threshold votes would. Ties keep the
  // first centre in row-major order.
  int32_t best = 3 * threshold;
  // The last row and column with votes are never centres.
  for (int32_t row = g->minRow + 1; row <= g->maxRow - 2; ++row) {
    for (int32_t col = g->minCol + 1; col <= g->maxCol - 2; ++col) {
      const int32_t s = smoothedAt(*g, col, row);
      if (s <= best) continue;
      best = s;
      // Only the first slot is written. It holds the best centre converted back to a translation
      // in pixels.
      g->peaks[0] = TranslationPeak{
          static_cast<int16_t>((col - g->width / 2) * kTranslationCell),
          static_cast<int16_t>((row - g->height / 2) * kTranslationCell), s};
      g->found = 1;
    }
  }
  return 1;
}

int32_t buildTranslationGrid(EdgeTranslationGrid** out, EdgePairList* list,
                             const MinutiaGraph* graphA, const MinutiaGraph* graphB,
                             int16_t rotation, int32_t peaks, int32_t threshold,
                             const GeometryTables* tables) {
  *out = nullptr;
  // Translations are computed before anything is allocated, so a failure here leaves nothing to
  // free.
  if (!computePairTranslations(list->entries.data(), list->count, graphA, graphB, rotation,
                               tables)) {
    return 0;
  }
  auto* g = new (std::nothrow) EdgeTranslationGrid();
  if (g == nullptr) return 0;
  // Grid dimensions come from the larger maximum coordinate of the two graphs divided by
  // kTranslationGridScale, clamped at 0.
  g->width = std::max(std::max(graphA->maxX, graphB->maxX) / kTranslationGridScale, 0);
  g->height = std::max(std::max(graphA->maxY, graphB->maxY) / kTranslationGridScale, 0);
  try {
    g->cells.assign(size_t(g->width) * size_t(g->height), 0);
    g->peaks.resize(size_t(std::max(peaks, 0)));
  } catch (const std::bad_alloc&) {
    delete g;
    return 0;
  }
  // The minimums start at the far edge, so the first vote pulls them down.
  g->minCol = static_cast<int16_t>(g->width);
  g->minRow = static_cast<int16_t>(g->height);
  int32_t i = 0;
  while (i < list->count) {
    const EdgePair& p = list->entries[size_t(i)];
    if (addTranslation(g, p.dx, p.dy)) {
      ++i;
    } else {
      // The last entry is swapped in and i is not advanced, so the moved entry is tested next. The
      // list's order changes.
      list->entries[size_t(i)] = list->entries[size_t(list->count - 1)];
      --list->count;
    }
  }
  // The return value is ignored; the result is read from found and the first peak slot.
  findTranslationPeak(g, threshold);
  *out = g;
  return 1;
}

int32_t freeTranslationGrid(EdgeTranslationGrid* grid) {
  delete grid;
  return 1;
}

}  // namespace ridgel
