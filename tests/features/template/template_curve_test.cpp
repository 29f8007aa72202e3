// Template curves: rasterising polylines (unit steps, repeated positions,
// the 1000-point cap), the link operations the ridge comparison uses, and
// constroiCurvas with its minutia links and the format-3 round trip.
#include "features/template/template_curve.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "features/template/rd_template.h"
#include "features/formats/serializador_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Passes first index 0 and last index size minus 1, so the whole polyline becomes one curve. A
// one-point polyline gives first and last index 0. Coordinates are cast to int16_t, so values
// outside that range wrap.
TemplateCurve curveThrough(const Points& polyline, int id = 1) {
  std::vector<PolylinePoint> store;
  for (const auto& [x, y] : polyline) store.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  TemplateCurve c;
  c.id = id;
  c.fromPolyline(store.data(), 0, static_cast<int>(store.size()) - 1);
  return c;
}

// Copies only the first count points, so storage beyond count never affects a comparison.
Points positions(const TemplateCurve& c) {
  Points p;
  for (int i = 0; i < c.count; ++i) p.emplace_back(c.points[i].x, c.points[i].y);
  return p;
}

// In the crossing case, the last leg from (1, 2) down to (1, 0) passes (1, 1) again. The expected
// list lacks that second (1, 1), so a position already on the curve is not added twice. In the
// diagonal case, (0, 0) to (2, 2) gives one point per unit step on both axes.
TEST(TemplateCurve, Rasterisation) {
  struct Case {
    const char* name;
    Points polyline;
    Points expected;
  } cases[] = {
      {"one point gives nothing", {{4, 4}}, {}},
      {"a step of three", {{0, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"a repeated point adds nothing", {{0, 0}, {0, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
      {"downwards", {{0, 0}, {0, 2}}, {{0, 0}, {0, 1}, {0, 2}}},
      {"a diagonal truncates", {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
      {"a crossing loses its second visit",
       {{0, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 0}},
       {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 0}}},
  };
  // Every case uses curve id 3. Each stored point must carry that id and, as its index, its own
  // position in the curve.
  for (const Case& c : cases) {
    const TemplateCurve curve = curveThrough(c.polyline, 3);
    EXPECT_EQ(positions(curve), c.expected) << c.name;
    for (int i = 0; i < curve.count; ++i) {
      EXPECT_EQ(curve.points[i].index, i) << c.name;
      EXPECT_EQ(curve.points[i].curveId, 3) << c.name;
    }
  }
}

// A 1200-step line stops at kMaxPoints. points[999].x being 999 shows the points kept are the
// first ones from the start of the line.
TEST(TemplateCurve, StopsAtOneThousandPoints) {
  const TemplateCurve c = curveThrough({{0, 5}, {1200, 5}});
  ASSERT_EQ(c.count, TemplateCurve::kMaxPoints);
  EXPECT_EQ(c.points[999].x, 999);
  CurvePoint p;
  p.x = 2000;
  p.y = 0;
  // Works on a copy so that c keeps its full count for later use.
  TemplateCurve full = c;
  EXPECT_EQ(full.addPoint(p), 0);
  TemplateCurve empty;
  empty.id = 4;
  // On an empty curve addPoint returns 1. It also writes the curve's id into the caller's point,
  // as the next line checks.
  EXPECT_EQ(empty.addPoint(p), 1);
  EXPECT_EQ(p.curveId, 4);
  EXPECT_EQ(empty.addPoint(p), 0) << "same position";
}

TEST(TemplateCurve, LinkOperations) {
  TemplateCurve c = curveThrough({{0, 0}, {9, 0}});
  // The line from (0, 0) to (9, 0) rasterises to exactly ten points, one per entry here. -1 marks
  // an unlinked point, while -10 is a negative id that still counts as linked.
  const int ids[] = {5, 5, 7, 7, 7, -10, -1, 9, 9, 9};
  for (int i = 0; i < c.count; ++i) {
    c.points[i].linkId = static_cast<int16_t>(ids[i]);
    c.points[i].linkIndex = static_cast<int16_t>(i);
  }
  std::set<int> found;
  // Only the non-negative ids are collected: -10 and -1 are absent from the result.
  c.collectLinkIds(found);
  EXPECT_EQ(found, (std::set<int>{5, 7, 9}));
  // With threshold 2, id 5 (two points) has both linkId and linkIndex cleared to -1. Ids 7 and 9
  // (three points each) stay.
  c.pruneRareLinkIds(2);
  EXPECT_EQ(c.points[0].linkId, -1);
  EXPECT_EQ(c.points[1].linkIndex, -1);
  EXPECT_EQ(c.points[2].linkId, 7);
  // After pruning, only the three -1 entries are unlinked, so the count is 10 - 3 = 7.
  EXPECT_EQ(c.countLinkedPoints(), 7) << "7, 7, 7, -10, 9, 9, 9";
  // Removing id 9 clears its three points: 7 - 3 = 4.
  c.dropLinkId(9);
  EXPECT_EQ(c.countLinkedPoints(), 4);
  c.resetLinks();
  EXPECT_EQ(c.countLinkedPoints(), 0);

  // A neighbour is collected only where its hasLinkA or hasLinkB flag is set.
  c.points[3].linkA = {12, 4};
  c.points[3].hasLinkA = 1;
  c.points[4].linkB = {13, 2};
  c.points[4].hasLinkB = 1;
  c.points[5].linkB = {14, 2};  // no flag: not a neighbour
  // found still holds 5, 7 and 9 from collectLinkIds. The expectation of exactly {12, 13}
  // therefore needs collectNeighbourIds to clear the set first.
  c.collectNeighbourIds(found);
  EXPECT_EQ(found, (std::set<int>{12, 13}));
  // The expectations require the link held as A at index 3 to be read as B at the same index
  // afterwards, with the A flag cleared.
  c.reverse();
  EXPECT_EQ(c.points[3].hasLinkB, 1);
  EXPECT_EQ(c.points[3].linkB.curve, 12);
  EXPECT_EQ(c.points[3].hasLinkA, 0);

  // With count 10, a window counts as outside when start + length is not below 10. (5, 5) gives 10
  // and is outside. (5, 4) gives 9 and is inside. (5, 6) gives 11 and is outside.
  EXPECT_TRUE(c.windowOutside(5, 5));
  EXPECT_FALSE(c.windowOutside(5, 4));
  EXPECT_TRUE(c.windowOutside(5, 5 + 1));
  EXPECT_TRUE(c.windowOutside(6, 4)) << "6 + 4 is not below 10";
}

// Format 3 brings polylines and linked minutiae; constroiCurvas turns them
// into curves with ids i + 1 and points each linked minutia at the last
// point of its curve.
TEST(ConstroiCurvas, FromAFormat3Template) {
  auto t = test::makeTemplate({{10, 20, 1, 90}, {30, 40, 2, 180}, {50, 10, 1, 0}}, {{0, 1}, {1, 2}});
  // Five points form three polylines. (0, 0) to (4, 0) rasterises to 5 points, and (7, 7) to (7,
  // 10) to 4. The third polyline has a single point.
  t->pointCount = 5;
  t->points()[0] = {0, 0};
  t->points()[1] = {4, 0};
  t->points()[2] = {7, 7};
  t->points()[3] = {7, 10};
  t->points()[4] = {20, 20};
  t->polylineCount = 3;
  t->polylines()[0] = {0, 1};
  t->polylines()[1] = {2, 3};
  t->polylines()[2] = {4, 4};  // one point: an empty curve
  t->minutiae[0].curveIndex = 1;
  t->minutiae[0].curvePoint = 1;
  t->minutiae[1].curveIndex = 2;
  t->minutiae[1].curvePoint = 1;
  t->minutiae[2].curveIndex = 0;  // not linked
  // The template passes through format-3 serialisation and back before any curve is built, so the
  // round trip must keep points, polylines and minutia links.
  const std::vector<uint8_t> bytes = test::serialize(*t, kFormat3);
  RdTemplate back;
  ASSERT_TRUE(test::deserialize(back, bytes));
  back.constroiCurvas();
  ASSERT_EQ(back.curveCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.curves[i].id, i + 1);
  EXPECT_EQ(back.curves[0].count, 5);
  EXPECT_EQ(back.curves[1].count, 4);
  EXPECT_EQ(back.curves[2].count, 0);
  // Minutia 0 names curve index 1, which has four points, so its point becomes 3. Minutia 1 names
  // curve 2, which is empty, and gets 0.
  EXPECT_EQ(back.minutiae[0].curvePoint, 3) << "last point of curve index 1";
  EXPECT_EQ(back.minutiae[1].curvePoint, 0) << "an empty curve leaves it unlinked";
  EXPECT_EQ(back.minutiae[2].curvePoint, 0);
}

// Forty thousand points in one polyline make serializaFormato return nullptr. The size argument
// must come back unchanged, at the full buffer length.
TEST(ConstroiCurvas, Format3RefusesMorePointsThanItsCountHolds) {
  auto t = test::makeTemplate({{10, 20, 1, 90}, {30, 40, 2, 180}}, {{0, 1}});
  t->pointCount = 40000;
  t->polylineCount = 1;
  t->polylines()[0] = {0, 39999};
  std::vector<uint8_t> buffer(1 << 20);
  int size = static_cast<int>(buffer.size());
  EXPECT_EQ(t->serializaFormato(buffer.data(), &size, kFormat3), nullptr);
  EXPECT_EQ(size, static_cast<int>(buffer.size()));
}

}  // namespace
}  // namespace ridgel
