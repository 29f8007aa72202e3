// Ridge records and their thinning into the polyline store: adding points,
// the simplification on short, straight and turning ridges, and the store's
// limits on ridges and points.
#include "features/template/ridge.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Points go through addPoint, so they are stamped with index and ridge id, and a repeated position
// is dropped.
Ridge ridgeThrough(const Points& points, int id = 1) {
  Ridge r;
  r.id = static_cast<int16_t>(id);
  for (const auto& [x, y] : points) {
    RidgePoint p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    r.addPoint(p);
  }
  return r;
}

Points horizontal(int n, int y = 0) {
  Points p;
  for (int x = 0; x < n; ++x) p.emplace_back(x, y);
  return p;
}

TEST(Ridge, AddPointStampsAndRefusesRepeatedPositions) {
  Ridge r;
  // The capacity check confirms that addPoint grows the vector on demand.
  EXPECT_TRUE(r.points.capacity() < 1000) << "nothing reserved up front";
  r.id = 7;
  RidgePoint p;
  p.x = 3;
  p.y = 4;
  p.directionBin = 12;
  EXPECT_EQ(r.addPoint(p), 1);
  p.x = 5;
  p.directionBin = -1;  // inherits the previous point's
  EXPECT_EQ(r.addPoint(p), 1);
  p.x = 3;
  // (3, 4) repeats the first point, not the last one, so addPoint refuses any position already on
  // the ridge; a refusal returns 0 and adds nothing.
  EXPECT_EQ(r.addPoint(p), 0);
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.addedPoints, 2);
  EXPECT_EQ(r.points[1].index, 1);
  EXPECT_EQ(r.points[1].ridgeId, 7);
  EXPECT_EQ(r.points[1].directionBin, 12);
  // Indices outside 0..size-1, negative ones included, give null instead of a point.
  EXPECT_EQ(r.point(2), nullptr);
  EXPECT_EQ(r.point(-1), nullptr);
  EXPECT_EQ(r.point(1)->x, 5);

  RidgePoint fresh;
  fresh.x = 9;
  fresh.hasLinkA = 1;
  // initPoint resets the position to -1, link ridge ids to -1 and link flags to 0, overwriting
  // whatever the point held.
  initPoint(fresh);
  EXPECT_EQ(fresh.x, -1);
  EXPECT_EQ(fresh.linkB.ridgeId, -1);
  EXPECT_EQ(fresh.hasLinkA, 0);
}

TEST(SimplifyRidge, Cases) {
  struct Case {
    const char* name;
    Points ridge;
    Points expected;
  } cases[] = {
      {"empty", {}, {}},
      {"5 points: the two ends", horizontal(5), {{0, 0}, {4, 0}}},
      {"11 points: the two ends", horizontal(11), {{0, 0}, {10, 0}}},
      {"straight 35 points: the two ends", horizontal(35), {{0, 0}, {34, 0}}},
  };
  for (const Case& c : cases) {
    // Straight runs of any length here collapse to their two ends, and an empty ridge stays empty.
    EXPECT_EQ(simplifyRidge(ridgeThrough(c.ridge)), c.expected) << c.name;
  }
}

TEST(SimplifyRidge, KeepsTheTurnOfAnLShapedRidge) {
  Points l;
  for (int y = 0; y <= 20; ++y) l.emplace_back(0, y);  // p0..p20 down
  for (int x = 1; x <= 20; ++x) l.emplace_back(x, 20);  // p21..p40 right
  // p20 -> p30 is the first examined step that turns; p30 -> p40 does not.
  EXPECT_EQ(simplifyRidge(ridgeThrough(l)), (Points{{0, 0}, {10, 20}, {20, 20}}));
}

TEST(ConverteCristas, OnePolylinePerRidgeWithinTheStore) {
  // The ridge list is allocated with these arguments; polylines and points are written into the
  // template's fixed store.
  RdTemplate t(0, 0);
  t.ridges->push_back(ridgeThrough(horizontal(35, 5)));
  t.ridges->push_back(ridgeThrough(horizontal(5, 9)));
  t.converteCristasEmPolilinhas();
  ASSERT_EQ(t.polylineCount, 2);
  // Each straight ridge keeps its two ends, so two ridges fill points 0..3. first and last are
  // inclusive indices into the shared point store.
  ASSERT_EQ(t.pointCount, 4);
  EXPECT_EQ(t.polylines()[1].first, 2);
  EXPECT_EQ(t.polylines()[1].last, 3);
  EXPECT_EQ(t.points()[1].x, 34);
  EXPECT_EQ(t.points()[3].y, 9);
}

TEST(ConverteCristas, StopsAtTenThousandPolylines) {
  RdTemplate t(0, 0);
  const Ridge two = ridgeThrough({{1, 1}, {2, 1}});
  // Each two-point ridge keeps both ends, so the 10001st ridge is refused only because the
  // polyline limit is reached.
  t.ridges->assign(10001, two);
  t.converteCristasEmPolilinhas();
  EXPECT_EQ(t.polylineCount, RdTemplate::kMaxPolylines);
  EXPECT_EQ(t.pointCount, 2 * RdTemplate::kMaxPolylines);
}

TEST(ConverteCristas, CutsTheRidgeThatOverflowsThePointStore) {
  // A zigzag keeps nearly every tenth point.
  Points zigzag;
  // y switches between 0 and 5 every ten points, so each ten-point step turns and the
  // simplification keeps most of them.
  for (int i = 0; i < 971; ++i) zigzag.emplace_back(i, ((i / 10) % 2) * 5);
  RdTemplate t(0, 0);
  const Ridge r = ridgeThrough(zigzag);
  const int kept = static_cast<int>(simplifyRidge(r).size());
  ASSERT_GT(kept, 50);
  ASSERT_NE(RdTemplate::kMaxPolylinePoints % kept, 0) << "the last ridge must be cut";
  // full ridges reach the point limit: full - 1 of them fit whole and the last is cut, so three
  // spare ridges are left over to confirm that conversion stops there.
  const int full = RdTemplate::kMaxPolylinePoints / kept + 1;
  t.ridges->assign(full + 3, r);
  t.converteCristasEmPolilinhas();
  EXPECT_EQ(t.pointCount, RdTemplate::kMaxPolylinePoints);
  ASSERT_EQ(t.polylineCount, full);
  EXPECT_EQ(t.polylines()[full - 1].last, RdTemplate::kMaxPolylinePoints - 1);
  // The last polyline must start past 32767, which the store handles because its indices are wider
  // than int16_t.
  EXPECT_GT(t.polylines()[full - 1].first, 32767) << "indices beyond an i16 stay right";
}

}  // namespace
}  // namespace ridgel

namespace ridgel {
namespace {

// appendSegment fills in the points between the two ends: (0, 0) to (4, 0) gives five points.
Ridge straightRun(int id, int x0, int y0, int x1, int y1) {
  Ridge r;
  r.id = static_cast<int16_t>(id);
  RidgePoint a, b;
  a.x = static_cast<int16_t>(x0);
  a.y = static_cast<int16_t>(y0);
  b.x = static_cast<int16_t>(x1);
  b.y = static_cast<int16_t>(y1);
  r.appendSegment(a, b);
  return r;
}

TEST(RidgeEditing, RunsInsertRemoveAndReverse) {
  Ridge r = straightRun(3, 0, 0, 4, 0);
  ASSERT_EQ(r.points.size(), 5u);
  EXPECT_EQ(r.points[4].x, 4);
  EXPECT_EQ(r.points[2].direction, 0);
  // A horizontal run has direction 0 but falls in bin 16, the bin of 180 degrees; a vertical run
  // falls in bin 8.
  EXPECT_EQ(r.points[2].directionBin, 16) << "0 degrees counts as 180";
  EXPECT_EQ(straightRun(1, 0, 0, 0, 4).points[1].directionBin, 8);

  RidgePoint p;
  p.x = 9;
  p.y = 9;
  // Inserting after index 1 puts the point at index 2 and renumbers the rest; index 6 lies past
  // the five points, so that insert is refused and the ridge keeps six.
  ASSERT_TRUE(r.insertAfter(p, 1));
  EXPECT_FALSE(r.insertAfter(p, 6));
  ASSERT_EQ(r.points.size(), 6u);
  EXPECT_EQ(r.points[2].x, 9);
  EXPECT_EQ(r.points[5].index, 5);
  // Removing index 2 brings back the original run and renumbers indices to match positions.
  r.removePoint(2);
  EXPECT_EQ(r.points[2].x, 2);
  EXPECT_EQ(r.points[2].index, 2);

  r.points[0].linkA = {1, 1, 7, 0, 0};
  r.points[0].hasLinkA = 1;
  // Reversal renumbers the points and moves linkA to linkB, since the sides swap when the ridge
  // runs backward.
  r.reverseOrder();
  EXPECT_EQ(r.points[0].x, 4);
  EXPECT_EQ(r.points[4].index, 4);
  EXPECT_EQ(r.points[4].hasLinkB, 1);
  EXPECT_EQ(r.points[4].hasLinkA, 0);
  EXPECT_DOUBLE_EQ(r.pointAngle(0, 4), 180.0);
  // An end index past the last point gives 0.0, while (0, 4) spans the whole reversed run at 180
  // degrees.
  EXPECT_DOUBLE_EQ(r.pointAngle(0, 5), 0.0);

  Ridge other;
  other.id = 8;
  // Moves the points from index 3 onward, up to ten, into `other`; with five points, two move and
  // three stay.
  r.transferPoints(3, 10, other);
  EXPECT_EQ(r.points.size(), 3u);
  ASSERT_EQ(other.points.size(), 2u);

  // Links into ridge 3 follow its points into ridge 8 after the split.
  Ridge linked = straightRun(5, 0, 5, 2, 5);
  linkPointFrom(linked.points[0], r.points[1], true);   // stays in 3
  linkPointFrom(linked.points[1], other.points[1], true);
  linked.points[1].linkA.ridgeId = 3;                    // still names 3
  linkPointFrom(linked.points[2], r.points[0], false);
  linked.points[2].linkB.x = 99;                         // gone
  // Links are matched by position: a target still in ridge 3 keeps its index, one now in ridge 8
  // is redirected there despite naming 3, and one whose position is gone loses its link flag.
  linked.resolveLinkIndices(r, other);
  EXPECT_EQ(linked.points[0].linkA.index, 1);
  EXPECT_EQ(linked.points[1].linkA.ridgeId, 8);
  EXPECT_EQ(linked.points[1].linkA.index, 1);
  EXPECT_EQ(linked.points[2].hasLinkB, 0);
}

TEST(RidgeGridLinks, ParallelRidgesLinkAcrossAndLongLinksDrop) {
  std::vector<Ridge> ridges = {straightRun(1, 50, 100, 80, 100), straightRun(2, 50, 110, 80, 110),
                               straightRun(3, 630, 5, 700, 5)};  // runs off the grid
  // The third ridge runs past the grid's right edge to x = 700, so linking must handle points
  // outside it.
  linkThroughGrid(ridges);
  const Ridge& upper = ridges[0];
  for (std::size_t k = 0; k + 1 < upper.points.size(); ++k) {
    // The ridges lie 10 pixels apart, so each upper point except the last is linked straight down
    // to ridge 2 at the same x, and the matching lower point links back up to ridge 1.
    EXPECT_EQ(upper.points[k].hasLinkB, 1) << k;
    EXPECT_EQ(upper.points[k].linkB.ridgeId, 2) << k;
    EXPECT_EQ(upper.points[k].linkB.x, upper.points[k].x) << k;
    EXPECT_EQ(ridges[1].points[k].linkA.ridgeId, 1) << k;
  }
  EXPECT_EQ(upper.countBranches(), 0) << "one neighbour id on one side";

  // Ten links of 10 pixels and one of 19 in a window: the long one goes.
  std::vector<Ridge> one = {straightRun(1, 50, 100, 60, 100)};
  // Marks every point as linked on side A, then overwrites each target with a point 10 pixels
  // below on ridge 2.
  for (RidgePoint& p : one[0].points) linkPointFrom(p, one[0].points[0], true);
  for (RidgePoint& p : one[0].points) p.linkA = {p.x, static_cast<int16_t>(p.y + 10), 2, 0, 0};
  one[0].points[5].linkA.y = 119;
  filterLongLinks(one);
  // Only the 19-pixel link is dropped; its 10-pixel neighbours keep theirs.
  EXPECT_EQ(one[0].points[5].hasLinkA, 0);
  EXPECT_EQ(one[0].points[4].hasLinkA, 1);
}

}  // namespace
}  // namespace ridgel
