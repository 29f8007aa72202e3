// The ridge map on hand-made binary images and ridges: crossing centres,
// tracing, minutia links, neighbour links and the helpers.
#include <gtest/gtest.h>

#include <vector>

#include "features/extract/ridge_map.h"

namespace ridgel::test {
namespace {

constexpr uint8_t kWhite = 255;
constexpr uint8_t kRidge = 0;

// A white w x h binary image with a direction map of one value over blocks
// of 8 pixels.
struct Scene {
  int w;
  int h;
  std::vector<uint8_t> binary;
  std::vector<int> directions;

  Scene(int width, int height, int direction)
      : w(width),
        h(height),
        binary(static_cast<std::size_t>(width) * height, kWhite),
        directions(static_cast<std::size_t>(mapWidth()) * mapHeight(), direction) {}
  int mapWidth() const { return (w + 7) / 8; }
  int mapHeight() const { return (h + 7) / 8; }
  void paint(int x0, int y0, int x1, int y1) {  // inclusive rectangle
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) binary[static_cast<std::size_t>(y) * w + x] = kRidge;
    }
  }
  std::vector<Ridge> trace() const {
    std::vector<Ridge> ridges;
    RidgeMap map(w, h, &ridges, w, h, 32);
    EXPECT_EQ(1, map.buildRidgeMap(binary.data(), directions.data(), w, h, mapWidth(),
                                   mapHeight()));
    return ridges;
  }
};

TEST(RidgeMap, CrossingNeedsMoreThan30OnBothSides) {
  struct Case {
    std::vector<uint8_t> line;
    std::vector<int> centres;
  } const cases[] = {
      {{200, 200, 169, 200, 200}, {2}},            // 31 on both sides
      {{200, 200, 170, 200, 200}, {}},             // 30
      {{200, 200, 169, 169, 169, 231, 231}, {3}},  // plateau centre
      {{200, 160, 100, 100, 150, 250}, {2}},       // (2 + 3) / 2 rounds toward 2
      {{255, 0, 0, 255, 255, 0, 255}, {1, 5}},     // two crossings; half rounds down
      {{200, 150, 100}, {}},                       // the row ends in the descent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.centres, scanRidgeCentres(c.line.data(), static_cast<int>(c.line.size())));
  }
}

TEST(RidgeMap, StripeAcrossTheRowsIsTracedAlongItsMiddle) {
  Scene scene(40, 32, 0);
  scene.paint(10, 0, 12, 31);
  const std::vector<Ridge> ridges = scene.trace();
  ASSERT_EQ(1u, ridges.size());
  const Ridge& r = ridges[0];
  EXPECT_EQ(1, r.id);
  ASSERT_EQ(32u, r.points.size());
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(11, r.points[i].x);
    EXPECT_EQ(i, r.points[i].y);
    EXPECT_EQ(i, r.points[i].index);
    EXPECT_EQ(1, r.points[i].ridgeId);
    EXPECT_EQ(90, r.points[i].directionBin);
  }

  // Direction 16: the row crossings do not count, and the columns of the
  // stripe have no crossing.
  Scene across(40, 32, 16);
  across.paint(10, 0, 12, 31);
  EXPECT_TRUE(across.trace().empty());
}

TEST(RidgeMap, StripeAlongTheRowsIsTracedByTheColumnScan) {
  Scene scene(32, 40, 16);
  scene.paint(0, 20, 31, 22);
  const std::vector<Ridge> ridges = scene.trace();
  ASSERT_EQ(1u, ridges.size());
  ASSERT_EQ(32u, ridges[0].points.size());
  for (const RidgePoint& p : ridges[0].points) EXPECT_EQ(21, p.y);
  EXPECT_EQ(0, ridges[0].points.front().x);
  EXPECT_EQ(31, ridges[0].points.back().x);
  EXPECT_EQ(0, ridges[0].points[0].directionBin);  // 5.625 x 16 + 90 - 180
}

TEST(RidgeMap, ShortChainsAreDroppedAndTheirIdReused) {
  Scene scene(40, 40, 0);
  scene.paint(5, 2, 7, 3);     // two rows: a 2-point chain
  scene.paint(20, 10, 22, 14);  // five rows
  const std::vector<Ridge> ridges = scene.trace();
  ASSERT_EQ(1u, ridges.size());
  EXPECT_EQ(1, ridges[0].id);
  EXPECT_EQ(5u, ridges[0].points.size());
  EXPECT_EQ(21, ridges[0].points[0].x);
}

TEST(RidgeMap, DirectionStepBridgesAGap) {
  // A stripe along the rows with a 2-column gap: the tracer steps across
  // along the direction and keeps one ridge.
  Scene scene(40, 40, 16);
  scene.paint(0, 20, 15, 22);
  scene.paint(18, 20, 39, 22);
  const std::vector<Ridge> ridges = scene.trace();
  ASSERT_EQ(1u, ridges.size());
  EXPECT_EQ(38u, ridges[0].points.size());
  EXPECT_EQ(39, ridges[0].points.back().x);
}

TEST(RidgeMap, PixelDirectionsUseTheBlockSize) {
  // 20 pixels over 3 blocks: block 1 starts at pixel 8.
  const std::vector<int> map = {1, 2, 3};
  const ByteImage d = pixelDirections(map.data(), 3, 1, 20, 8, 8);
  EXPECT_EQ(1, d.at(7, 0));
  EXPECT_EQ(2, d.at(8, 0));
  EXPECT_EQ(3, d.at(19, 7));
  const std::vector<int> invalid = {-1};
  EXPECT_EQ(255, pixelDirections(invalid.data(), 1, 1, 8, 8, 8).at(3, 3));
  // Pixels beyond the map have no direction.
  EXPECT_EQ(255, pixelDirections(map.data(), 3, 1, 30, 10, 8).at(25, 9));
}

// A straight ridge of n points from (x, y) one pixel per step (dx, dy).
Ridge straightRidge(int id, int x, int y, int dx, int dy, int n) {
  Ridge r;
  r.id = static_cast<int16_t>(id);
  for (int i = 0; i < n; ++i) {
    RidgePoint p;
    p.x = static_cast<int16_t>(x + i * dx);
    p.y = static_cast<int16_t>(y + i * dy);
    r.addPoint(p);
  }
  return r;
}

TEST(RidgeMap, MinutiaeLinkToRidgeEndsWithin4Pixels) {
  std::vector<Ridge> ridges = {straightRidge(1, 100, 100, 1, 0, 20),
                               straightRidge(2, 300, 100, 0, 1, 9)};
  RidgeMap map(500, 500, &ridges, 500, 500, 32);
  TemplateLimits limits{500, 500, 10, 10};
  RdTemplate tpl(&limits);
  const int positions[][2] = {{96, 104}, {95, 100}, {123, 96}, {300, 100}, {200, 200}};
  for (const auto& p : positions) {
    Minutia m;
    m.x = static_cast<int16_t>(p[0]);
    m.y = static_cast<int16_t>(p[1]);
    m.curveIndex = 7;
    m.curvePoint = 7;
    tpl.minutiae[tpl.minutiaCount++] = m;
  }
  map.linkMinutiaeToRidges(tpl);
  const int expected[][2] = {{1, 0}, {0, 0}, {1, 19}, {0, 0}, {0, 0}};
  for (int i = 0; i < tpl.minutiaCount; ++i) {
    EXPECT_EQ(expected[i][0], tpl.minutiae[i].curveIndex) << i;
    EXPECT_EQ(expected[i][1], tpl.minutiae[i].curvePoint) << i;
  }
}

TEST(RidgeMap, ThreeRidgeEndsLinkThePairMemberFarthestFromTheOddOne) {
  // A runs left from (100, 100); B up-right from (101, 100); C down-right
  // from (101, 101). B and C are the close pair, C's end lies farther from
  // A's end: the minutia links to C's inner point (index 8).
  std::vector<Ridge> ridges = {straightRidge(1, 100, 100, -1, 0, 15),
                               straightRidge(2, 101, 100, 1, -1, 15),
                               straightRidge(3, 101, 101, 1, 1, 15)};
  RidgeMap map(500, 500, &ridges, 500, 500, 32);
  TemplateLimits limits{500, 500, 10, 10};
  RdTemplate tpl(&limits);
  Minutia m;
  m.x = 100;
  m.y = 100;
  tpl.minutiae[tpl.minutiaCount++] = m;
  map.linkMinutiaeToRidges(tpl);
  EXPECT_EQ(3, tpl.minutiae[0].curveIndex);
  EXPECT_EQ(8, tpl.minutiae[0].curvePoint);
}

TEST(RidgeMap, NeighbourLinksAcrossParallelRidges) {
  // The grid is wider than high; cells are found by (row y, column x).
  std::vector<Ridge> ridges = {straightRidge(1, 10, 30, 0, 1, 20),
                               straightRidge(2, 14, 30, 0, 1, 20),
                               straightRidge(3, 60, 5, 1, 0, 5)};
  RidgeMap map(80, 60, &ridges, 80, 60, 32);
  map.findRidgeNeighbours();
  ASSERT_NE(nullptr, map.cell(14, 49));
  EXPECT_EQ(2, map.cell(14, 49)->ridgeId);
  EXPECT_EQ(19, map.cell(14, 49)->index);
  EXPECT_EQ(nullptr, map.cell(80, 0));
  EXPECT_EQ(-1, map.cell(0, 0)->ridgeId);

  // Tangent downwards: the first normal points left (nothing there), the
  // second right, onto ridge 2 at the same row.
  const RidgePoint& p = ridges[0].points[3];
  EXPECT_EQ(0, p.hasLinkA);
  ASSERT_EQ(1, p.hasLinkB);
  EXPECT_EQ(14, p.linkB.x);
  EXPECT_EQ(33, p.linkB.y);
  EXPECT_EQ(2, p.linkB.ridgeId);
  EXPECT_EQ(3, p.linkB.index);
  const RidgePoint& q = ridges[1].points[3];
  EXPECT_EQ(1, q.hasLinkA);
  EXPECT_EQ(1, q.linkA.ridgeId);
  // Ridges of 10 points or fewer get no links.
  EXPECT_EQ(0, ridges[2].points[2].hasLinkA + ridges[2].points[2].hasLinkB);
}

TEST(RidgeMap, ImageSizedGridAndHelpers) {
  const RidgeMap filled(5, 3, 7);
  EXPECT_EQ(5, filled.gridColumns());
  EXPECT_EQ(3, filled.gridRows());
  EXPECT_EQ(7, filled.cell(4, 2)->ridgeId);
  EXPECT_EQ(7, filled.cell(4, 2)->index);

  const std::vector<std::pair<int, int>> line = lineBetween(2, 3, 5, 4);
  ASSERT_EQ(4u, line.size());
  EXPECT_EQ(std::make_pair(2, 3), line.front());
  EXPECT_EQ(std::make_pair(5, 4), line.back());

  ByteImage image(4, 2, 0);
  for (int x = 0; x < 4; ++x) image.at(x, 1) = static_cast<uint8_t>(10 * x);
  EXPECT_DOUBLE_EQ(5.0, rowWindowMean(image, 1, 0, 1));   // clipped: 0, 10
  EXPECT_DOUBLE_EQ(20.0, rowWindowMean(image, 1, 2, 1));  // 10, 20, 30
  EXPECT_DOUBLE_EQ(0.0, rowWindowMean(image, 2, 0, 1));

  ByteImage small(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) small.at(x, y) = static_cast<uint8_t>(10 * y + x);
  }
  const ByteImage turned = rotatedCopy(small);
  ASSERT_EQ(2, turned.width());
  ASSERT_EQ(3, turned.height());
  EXPECT_EQ(2, turned.at(0, 0));   // old (row 0, column 2)
  EXPECT_EQ(10, turned.at(1, 2));  // old (row 1, column 0)

  // Without a ridge vector nothing is traced.
  RidgeMap none(10, 10, nullptr, 10, 10, 32);
  const std::vector<uint8_t> white(100, 255);
  const std::vector<int> dirs(4, 0);
  EXPECT_EQ(0, none.buildRidgeMap(white.data(), dirs.data(), 10, 10, 2, 2));
}

}  // namespace
}  // namespace ridgel::test
