// Cores and deltas on synthetic orientation fields: where they are found,
// the quality ring, the class caps and the template's capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/singular_points.h"

namespace ridgel::test {
namespace {

struct Maps {
  int w;
  int h;
  std::vector<int> direction;
  std::vector<int> quality;

  SingularPointMaps view() const {
    SingularPointMaps m;
    m.directionMap = direction.data();
    m.qualityMap = quality.data();
    m.mapWidth = w;
    m.mapHeight = h;
    return m;
  }
};

Maps makeMaps(int w, int h, const std::vector<Singularity>& points) {
  return {w, h, orientationFieldMap(w, h, points), std::vector<int>(static_cast<std::size_t>(w) * h, 4)};
}

TEST(SingularPoints, OneCoreAndOneDeltaAtTheirPixels) {
  // Each point lies between four blocks, so its region is those four blocks
  // with the centroid on the point: pixel trunc((b + 0.5) x 8).
  const Maps maps = makeMaps(40, 40, {{12.5, 15.5, 1}, {27.5, 24.5, -1}});
  SingularPoints found;
  ASSERT_TRUE(findSingularPoints(maps.view(), kClassUnknown, found));
  ASSERT_EQ(1, found.coreCount);
  EXPECT_EQ(104, found.coreX[0]);
  EXPECT_EQ(128, found.coreY[0]);
  ASSERT_EQ(1, found.deltaCount);
  EXPECT_EQ(224, found.deltaX[0]);
  EXPECT_EQ(200, found.deltaY[0]);
}

TEST(SingularPoints, NothingWithoutDirectionsOrQualityOrRoom) {
  Maps maps = makeMaps(40, 40, {{12.5, 15.5, 1}, {27.5, 24.5, -1}});
  SingularPoints found;

  Maps invalid = maps;
  std::fill(invalid.direction.begin(), invalid.direction.end(), -1);
  EXPECT_FALSE(findSingularPoints(invalid.view(), kClassUnknown, found));

  // Quality 1 everywhere: ring score 16, not above 29.
  Maps poor = maps;
  std::fill(poor.quality.begin(), poor.quality.end(), 1);
  EXPECT_FALSE(findSingularPoints(poor.view(), kClassUnknown, found));

  // A point next to the border: its 5 x 5 quality window leaves the map.
  const Maps border = makeMaps(40, 40, {{1.5, 20.5, 1}});
  EXPECT_FALSE(findSingularPoints(border.view(), kClassUnknown, found));

  const Maps tiny = makeMaps(4, 4, {{1.5, 1.5, 1}});
  EXPECT_FALSE(findSingularPoints(tiny.view(), kClassUnknown, found));
}

TEST(SingularPoints, HighestScoresSurviveTheClassCaps) {
  // Four cores and four deltas; core k loses k quality on its ring (score
  // 64 - k), delta k loses 3 - k, so the scores order the points.
  std::vector<Singularity> points;
  for (int k = 0; k < 4; ++k) {
    points.push_back({8.5 + 16 * k, 8.5, 1});
    points.push_back({8.5 + 16 * k, 24.5, -1});
  }
  Maps maps = makeMaps(72, 34, points);
  for (int k = 0; k < 4; ++k) {
    // Blocks on the distance-2 ring of block (8 + 16k, row) in the top row.
    for (int i = 0; i < k; ++i) maps.quality[6 * maps.w + 6 + 16 * k + i] = 3;
    for (int i = 0; i < 3 - k; ++i) maps.quality[22 * maps.w + 6 + 16 * k + i] = 3;
  }
  struct Case {
    int cls;
    int cores;
    int deltas;
  } const cases[] = {{kClassArch, 1, 0},      {kClassLeftLoop, 1, 1}, {kClassRightLoop, 1, 1},
                     {kClassWhorl, 2, 2},     {kClassTentedArch, 1, 1}, {kClassScar, 3, 3},
                     {kClassUnknown, 3, 3},   {7, 3, 3}};
  for (const Case& c : cases) {
    SingularPoints found;
    EXPECT_TRUE(findSingularPoints(maps.view(), c.cls, found)) << c.cls;
    ASSERT_EQ(c.cores, found.coreCount) << c.cls;
    ASSERT_EQ(c.deltas, found.deltaCount) << c.cls;
    for (int i = 0; i < c.cores; ++i) EXPECT_EQ(72 + 128 * i, found.coreX[i]) << c.cls;
    for (int i = 0; i < c.deltas; ++i) EXPECT_EQ(72 + 128 * (3 - i), found.deltaX[i]) << c.cls;
  }
}

TEST(SingularPoints, SortByScoreIsStableAndDescending) {
  int a[] = {1, 2, 3, 4, 5};
  int b[] = {10, 20, 30, 40, 50};
  int scores[] = {30, 50, 30, 60, 50};
  sortByScore(a, b, scores, 5);
  EXPECT_EQ((std::vector<int>{4, 2, 5, 1, 3}), std::vector<int>(a, a + 5));
  EXPECT_EQ((std::vector<int>{40, 20, 50, 10, 30}), std::vector<int>(b, b + 5));
  EXPECT_EQ((std::vector<int>{60, 50, 50, 30, 30}), std::vector<int>(scores, scores + 5));
}

TEST(SingularPoints, AppendedAsCoresThenDeltasWhileThereIsRoom) {
  SingularPoints found;
  found.coreCount = 2;
  found.coreX[0] = 10, found.coreY[0] = 11, found.coreX[1] = 12, found.coreY[1] = 13;
  found.deltaCount = 1;
  found.deltaX[0] = 20, found.deltaY[0] = 21;

  TemplateLimits limits{500, 500, 4, 100};
  RdTemplate tpl(&limits);
  tpl.minutiaCount = 1;
  EXPECT_EQ(3, appendSingularPoints(tpl, found));
  ASSERT_EQ(4, tpl.minutiaCount);
  EXPECT_EQ(kMinutiaCore, tpl.minutiae[1].type);
  EXPECT_EQ(12, tpl.minutiae[2].x);
  EXPECT_EQ(kMinutiaDelta, tpl.minutiae[3].type);
  EXPECT_EQ(21, tpl.minutiae[3].y);
  EXPECT_EQ(0, tpl.minutiae[3].angle);
  EXPECT_EQ(0, tpl.minutiae[3].curvePoint);

  // Room for one more: only the best core goes in; a full template takes none.
  tpl.minutiaCount = 3;
  EXPECT_EQ(1, appendSingularPoints(tpl, found));
  EXPECT_EQ(kMinutiaCore, tpl.minutiae[3].type);
  EXPECT_EQ(10, tpl.minutiae[3].x);
  EXPECT_EQ(0, appendSingularPoints(tpl, found));
  EXPECT_EQ(4, tpl.minutiaCount);
}

}  // namespace
}  // namespace ridgel::test
