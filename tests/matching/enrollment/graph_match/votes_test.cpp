// Rotation histogram and translation grid.
#include <gtest/gtest.h>

#include <memory>

#include "matching/enrollment/graph_match/rotation_translation_votes.h"

namespace ridgel {
namespace {

// Lets unique_ptr release an EdgeRotationHistogram through freeRotationHistogram.
struct HistogramDeleter {
  void operator()(EdgeRotationHistogram* h) const { freeRotationHistogram(h); }
};
using HistogramPtr = std::unique_ptr<EdgeRotationHistogram, HistogramDeleter>;

// Each (rotation, count) pushes count identical pairs, and only their rotation differs. The
// histogram is used after the list is freed, so it must not refer to the list.
HistogramPtr histogramOf(std::initializer_list<std::pair<int, int>> rotationCounts, int peaks,
                         int threshold) {
  EdgePairList* list = nullptr;
  EXPECT_EQ(createEdgePairList(&list), 1);
  for (const auto& rc : rotationCounts) {
    for (int k = 0; k < rc.second; ++k) pushEdgePair(list, 0, 0, 0, rc.first, 1.0f);
  }
  EdgeRotationHistogram* h = nullptr;
  EXPECT_EQ(buildRotationHistogram(&h, list, peaks, threshold), 1);
  freeEdgePairList(list);
  return HistogramPtr(h);
}

TEST(RotationHistogram, TooFewPairsOrNoRoomAfterTheCandidateGiveNoPeak) {
  // Three pairs at 5 are counted and set minRotation, yet no peak gets a height.
  auto h = histogramOf({{5, 3}}, 3, 2);
  EXPECT_EQ(h->total, 3);
  EXPECT_EQ(h->minRotation, 5);
  for (const RotationPeak& p : h->peaks) EXPECT_EQ(p.height, 0);
  auto empty = histogramOf({}, 3, 2);
  EXPECT_EQ(empty->minRotation, 181);
  EXPECT_EQ(empty->peaks[0].height, 0);
}

TEST(RotationHistogram, PeaksAreKeptHighestFirst) {
  // Single-bin clusters smooth to 3 x their count: 42, 30, 21, 51 in scan
  // order; a lone pair at 120 keeps the scan going past the last cluster.
  auto h = histogramOf({{-100, 14}, {-40, 10}, {20, 7}, {80, 17}, {120, 1}}, 3, 2);
  ASSERT_EQ(h->peaks.size(), 3u);
  EXPECT_EQ(h->peaks[0].angle, 80);
  EXPECT_EQ(h->peaks[0].height, 51);
  EXPECT_EQ(h->peaks[1].angle, -100);
  EXPECT_EQ(h->peaks[2].angle, -40);
  EXPECT_EQ(h->peaks[2].height, 30);
}

TEST(RotationHistogram, SmoothingWeighsNeighbours) {
  auto h = histogramOf({{10, 4}, {11, 2}, {9, 1}, {40, 1}}, 1, 2);
  // Centre 10: 2*1 + 3*4 + 2*2 = 18 beats centre 11 (4*2 + 3*2 + 1 = 15).
  EXPECT_EQ(h->peaks[0].angle, 10);
  EXPECT_EQ(h->peaks[0].height, 18);
}

TEST(RotationHistogram, ASmallestRotationNearMinus180ScansTheWholeCircle) {
  // With -178 the scan covers the whole circle (through the copied cells to
  // centre 362), so the candidate at 175 gets its six following centres; a
  // scan ending at the largest rotation would never commit it.
  auto h = histogramOf({{-178, 1}, {175, 5}}, 2, 2);
  EXPECT_EQ(h->peaks[0].angle, 175);
  EXPECT_EQ(h->peaks[0].height, 15);
}

struct GridDeleter {
  void operator()(EdgeTranslationGrid* g) const { freeTranslationGrid(g); }
};

// Builds a grid by hand, with one peak slot. minCol and minRow start at the width and the height,
// past any real cell.
EdgeTranslationGrid emptyGrid(int width, int height) {
  EdgeTranslationGrid g;
  g.width = width;
  g.height = height;
  g.cells.assign(size_t(width) * size_t(height), 0);
  g.peaks.resize(1);
  g.minCol = int16_t(width);
  g.minRow = int16_t(height);
  return g;
}

TEST(TranslationGrid, CentreCellSpansMinus9To9AndSaturates) {
  EdgeTranslationGrid g = emptyGrid(20, 20);
  // Offsets map to the centre plus the value divided by 10, truncated toward zero. -9 and 9 both
  // land in column 10, 10 lands in column 11, and 100 would land in column 20, which is outside.
  EXPECT_EQ(addTranslation(&g, -9, 0), 1);
  EXPECT_EQ(addTranslation(&g, 9, 0), 1);
  EXPECT_EQ(g.cells[10 * 20 + 10], 2);
  EXPECT_EQ(addTranslation(&g, 10, 0), 1);
  EXPECT_EQ(g.cells[10 * 20 + 11], 1);
  EXPECT_EQ(addTranslation(&g, 100, 0), 0);  // column 20
  // (0, -50) lands in row 5. After 300 votes the cell stays at 255, while count includes every
  // accepted vote: 3 + 300 = 303. The rejected vote is not counted.
  for (int i = 0; i < 300; ++i) addTranslation(&g, 0, -50);
  EXPECT_EQ(g.cells[5 * 20 + 10], 255);
  EXPECT_EQ(g.count, 303);
}

TEST(TranslationGrid, PeakNeedsFourRowsAndColumnsOfVotes) {
  EdgeTranslationGrid one = emptyGrid(20, 20);
  // Fifty votes in a single cell cover only one row and one column, so no peak is found.
  for (int i = 0; i < 50; ++i) addTranslation(&one, 0, 0);
  findTranslationPeak(&one, 2);
  EXPECT_EQ(one.found, 0);

  EdgeTranslationGrid g = emptyGrid(20, 20);
  // The votes span rows 5..10 and columns 10..14. Only the cell at (20, -30), in row 7 and column
  // 12, holds more than one vote.
  for (int i = 0; i < 5; ++i) addTranslation(&g, 20, -30);
  addTranslation(&g, 0, -50);   // row 5, column 10
  addTranslation(&g, 40, 0);    // row 10, column 14
  findTranslationPeak(&g, 2);
  EXPECT_EQ(g.found, 1);
  EXPECT_EQ(g.peaks[0].dx, 20);
  EXPECT_EQ(g.peaks[0].dy, -30);
  EXPECT_EQ(g.peaks[0].height, 15);
}

TEST(TranslationGrid, TranslationsAtRotationZeroAreCoordinateDifferences) {
  GeometryTables* raw = nullptr;
  buildTrigTables(&raw);
  GeometryTablesPtr tables(raw);
  MinutiaGraphPtr a(newMinutiaGraph(4, 2));
  MinutiaGraphPtr b(newMinutiaGraph(4, 2));
  const int coords[2][4] = {{50, 60, 90, 20}, {30, 45, 10, 80}};
  MinutiaGraph* graphs[2] = {a.get(), b.get()};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 2; ++i) {
      GraphMinutia m;
      m.x = int16_t(coords[k][2 * i]);
      m.y = int16_t(coords[k][2 * i + 1]);
      addMinutia(graphs[k], m, 0);
    }
    GraphEdge e;
    e.endA = 0;
    e.endB = 1;
    addEdge(graphs[k], e);
    updateBounds(graphs[k]);
  }
  EdgePair pairs[2];
  // The default pair maps A's first end to B's first end. The reversed one uses A's second end
  // instead.
  pairs[1].reversed = 1;
  ASSERT_EQ(computePairTranslations(pairs, 2, a.get(), b.get(), 360, tables.get()), 1);
  EXPECT_EQ(pairs[0].dx, 50 - 30);
  EXPECT_EQ(pairs[0].dy, 60 - 45);
  EXPECT_EQ(pairs[1].dx, 90 - 30);  // A's other end
  EXPECT_EQ(pairs[1].dy, 20 - 45);

  EdgePairList* list = nullptr;
  createEdgePairList(&list);
  pushEdgePair(list, 0, 0, 0, 0, 1.0f);
  EdgeTranslationGrid* grid = nullptr;
  // Both graphs lie below x = 100, so the grid is 18 x 16 cells wide and tall.
  ASSERT_EQ(buildTranslationGrid(&grid, list, a.get(), b.get(), 0, 1, 2, tables.get()), 1);
  std::unique_ptr<EdgeTranslationGrid, GridDeleter> owned(grid);
  EXPECT_EQ(grid->width, 18);
  EXPECT_EQ(grid->height, 16);
  EXPECT_EQ(grid->count, 1);
  // Building the grid leaves the list's single entry in place.
  EXPECT_EQ(list->count, 1);
  freeEdgePairList(list);
}

}  // namespace
}  // namespace ridgel
