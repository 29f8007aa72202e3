// Tests of the segment graph: the edge cases of the construction as one
// table, the segment rules, and invariants over seeded random templates.
#include "features/segments/segment_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "features/geometry/delaunay.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

struct Point {
  int x;
  int y;
  // The type decides whether a minutia may be joined: cores and deltas never are.
  uint8_t type = kMinutiaEnding;
};

// Reserves room first, then sets the count and writes each position and type; other Minutia fields
// keep their defaults.
void fill(RdTemplate& t, const std::vector<Point>& points) {
  ASSERT_TRUE(t.reserveMinutiae(int(points.size())));
  t.minutiaCount = int(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    Minutia m;
    m.x = int16_t(points[i].x);
    m.y = int16_t(points[i].y);
    m.type = points[i].type;
    t.minutiae[i] = m;
  }
}

using Pair = std::pair<int, int>;

// Each pair is stored smaller index first, so a segment's direction is ignored; the set merges
// repeats, which lets EdgeCases compare its size against segmentCount.
std::set<Pair> pairsOf(const RdTemplate& t) {
  std::set<Pair> out;
  for (int k = 0; k < t.segmentCount; ++k) {
    const Segment& s = t.segments[k];
    out.insert({std::min(s.a, s.b), std::max(s.a, s.b)});
  }
  return out;
}

struct GraphCase {
  const char* name;
  std::vector<Point> points;
  int k;
  bool neighbourTriangles;
  std::set<Pair> expected;
  std::set<Pair> alternative = {};  // a second valid answer, if any
};

TEST(SegmentGraph, EdgeCases) {
  const Point core{100, 100, kMinutiaCore};
  const Point delta{140, 100, kMinutiaDelta};
  // The cases pin the length bounds by squared distance: 4 px (16) is joined, 3 px (9) is not, 499
  // px (249001) is joined, 500 px (250000) is not. A k of 0 leaves only the triangulation stages,
  // and the core and delta cases show that the remaining minutiae keep their template indices (0,
  // 2, 4) instead of compacted ones.
  const std::vector<GraphCase> cases = {
      {"no minutiae", {}, 8, true, {}},
      {"one minutia", {{5, 5}}, 8, true, {}},
      {"two 3 px apart (below the minimum)", {{10, 10}, {13, 10}}, 8, true, {}},
      {"two 4 px apart (nearest-neighbour stage)", {{10, 10}, {10, 14}}, 8, true, {{0, 1}}},
      {"two 500 px apart", {{0, 0}, {500, 0}}, 8, true, {}},
      {"two 499 px apart", {{0, 0}, {499, 0}}, 8, true, {{0, 1}}},
      {"three non-collinear", {{0, 0}, {30, 0}, {0, 30}}, 8, true, {{0, 1}, {0, 2}, {1, 2}}},
      {"three non-collinear, no nearest stage", {{0, 0}, {30, 0}, {0, 30}}, 0, true,
       {{0, 1}, {0, 2}, {1, 2}}},
      {"collinear: only nearest neighbours", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 1, true,
       {{0, 1}, {1, 2}, {2, 3}}},
      {"kite: Delaunay edges only", {{0, 0}, {20, -3}, {40, 0}, {20, 3}}, 0, false,
       {{0, 1}, {0, 3}, {1, 2}, {2, 3}, {1, 3}}},
      {"kite: the other diagonal from the neighbouring triangles",
       {{0, 0}, {20, -3}, {40, 0}, {20, 3}}, 0, true,
       {{0, 1}, {0, 3}, {1, 2}, {2, 3}, {1, 3}, {0, 2}}},
      {"core and delta after the ridge minutiae are never joined",
       {{100, 60}, {60, 130}, {150, 140}, core, delta}, 8, true, {{0, 1}, {0, 2}, {1, 2}}},
      {"core in the middle of a stored record",
       {{100, 60}, core, {60, 130}, delta, {150, 140}}, 0, true, {{0, 2}, {0, 4}, {2, 4}}},
      // Either point at (0, 0) may stand for the position.
      {"duplicate positions: Delaunay over distinct ones",
       {{0, 0}, {0, 0}, {40, 0}, {0, 40}}, 0, true, {{0, 2}, {0, 3}, {2, 3}},
       {{1, 2}, {1, 3}, {2, 3}}},
      // A 32-bit square of these differences wraps to 698 and would pass.
      {"extreme coordinates do not wrap", {{-32768, 0}, {32767, 363}}, 8, true, {}},
  };
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.name);
    RdTemplate t(&kContextTemplateLimits);
    fill(t, c.points);
    // Only the neighbour-triangle flag and k vary between cases; the other two arguments are
    // fixed, and every listed case returns 0.
    EXPECT_EQ(t.geraSegmentos(true, c.neighbourTriangles, c.k, 4), 0);
    std::set<Pair> got = pairsOf(t);
    // When a case has an alternative and the result equals it, the expected set is not checked;
    // any other result must equal the expected set.
    if (c.alternative.empty() || got != c.alternative) {
      EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(int(got.size()), t.segmentCount) << "a pair was added twice";
  }
}

TEST(SegmentGraph, SegmentLengthAngleAndAttribute) {
  struct Case {
    Point to;
    int angle;
    int length;
  };
  // From (0, 0); y grows downwards, so (10, -10) lies up and right.
  const std::vector<Case> cases = {
      {{10, -10}, 45, 14}, {{10, 10}, 135, 14}, {{10, 0}, 0, 10},
      {{0, 10}, 90, 10},   {{-10, 0}, 0, 10},   {{3, 4}, 127, 5},
      {{-7, 3}, 23, 8},    {{499, 1}, 0, 499},
  };
  // Lengths round to the nearest pixel (√200 ≈ 14.1 gives 14, √58 ≈ 7.6 gives 8), and angles are
  // those of undirected lines in degrees 0..179: (10, 0) and (-10, 0) both give 0, and (-7, 3)
  // gives 23 like (7, -3).
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.to.x << "," << c.to.y);
    RdTemplate t(&kContextTemplateLimits);
    fill(t, {{0, 0}, c.to});
    t.geraSegmentosPadrao();
    ASSERT_EQ(t.segmentCount, 1);
    EXPECT_EQ(t.segments[0].angle, c.angle);
    EXPECT_EQ(t.segments[0].length, c.length);
    EXPECT_EQ(t.segments[0].attribute, kSegmentAttributeNotComputed);
    // The stored angle must be exactly what anguloSegmentoEntre returns for the same two points.
    EXPECT_EQ(anguloSegmentoEntre(0, 0, c.to.x, c.to.y), c.angle);
  }
  // The segment keeps its ends in the order the stage passed them.
  RdTemplate t(&kContextTemplateLimits);
  fill(t, {{0, 0}, {10, 10}});
  // Records, for each pair of minutiae, which stage joined it first.
  PairMatrix matrix(2);
  // The first add stores the ends as given, (1, 0); adding the same pair reversed from another
  // stage returns false and leaves both the segment and the recorded stage unchanged, so the
  // matrix treats (0, 1) and (1, 0) as one pair.
  EXPECT_TRUE(adicionaSegmentoEntre(t, matrix, 1, 0, kStageDelaunay, 16));
  EXPECT_FALSE(adicionaSegmentoEntre(t, matrix, 0, 1, kStageNearestNeighbour, 16));
  ASSERT_EQ(t.segmentCount, 1);
  EXPECT_EQ(t.segments[0].a, 1);
  EXPECT_EQ(t.segments[0].b, 0);
  EXPECT_EQ(matrix.stage(0, 1), kStageDelaunay);
}

// The expected results return the first of the three candidates that is neither -1 nor one of the
// last three arguments, and -1 when none qualifies.
TEST(SegmentGraph, ThirdVertex) {
  EXPECT_EQ(terceiroVertice(4, 5, 6, 1, 2, 3), 4);
  EXPECT_EQ(terceiroVertice(1, 5, 6, 1, 2, 3), 5);
  EXPECT_EQ(terceiroVertice(-1, 2, 6, 1, 2, 3), 6);
  EXPECT_EQ(terceiroVertice(-1, -1, -1, 1, 2, 3), -1);
}

TEST(SegmentGraph, TriangulationMapsBackToTemplateIndices) {
  RdTemplate t(&kContextTemplateLimits);
  // Entries 0 and 2 are singular points, so only 1, 3 and 4 are triangulated.
  fill(t, {{0, 0, kMinutiaCore}, {10, 0}, {0, 0, kMinutiaDelta}, {10, 10}, {0, 10}});
  std::vector<int> corners, neighbours;
  // Corner entries are template indices, not positions in a compacted list; the single triangle
  // has no neighbour across any of its three edges, hence three -1 entries.
  ASSERT_EQ(triangulaMinucias(t, &corners, &neighbours), 1);
  std::set<int> used(corners.begin(), corners.end());
  EXPECT_EQ(used, (std::set<int>{1, 3, 4}));
  EXPECT_EQ(neighbours, (std::vector<int>{-1, -1, -1}));
}

// Squared distance of two template minutiae.
int64_t dist2(const RdTemplate& t, int a, int b) {
  // 64-bit differences keep the squares of extreme coordinates from wrapping.
  int64_t dx = t.minutiae[a].x - t.minutiae[b].x;
  int64_t dy = t.minutiae[a].y - t.minutiae[b].y;
  return dx * dx + dy * dy;
}

TEST(SegmentGraph, InvariantsOnRandomTemplates) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // A spread of 20 crowds points under the 4 px minimum, while 700 puts pairs beyond the 500 px
    // bound.
    const int n = std::uniform_int_distribution<int>(0, 100)(rng);
    const int spread = std::uniform_int_distribution<int>(20, 700)(rng);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
      Point p{int(rng() % spread), int(rng() % spread)};
      int roll = int(rng() % 20);
      if (roll == 0) p.type = kMinutiaCore;
      if (roll == 1) p.type = kMinutiaDelta;
      // A duplicate copies the previous position with the default ending type, even when the
      // previous point was a core or delta.
      if (roll == 2 && i > 0) p = Point{points[i - 1].x, points[i - 1].y};  // duplicate
      points.push_back(p);
    }
    RdTemplate t(&kContextTemplateLimits);
    fill(t, points);
    t.geraSegmentosPadrao();

    std::set<Pair> seen;
    for (int k = 0; k < t.segmentCount; ++k) {
      const Segment& s = t.segments[k];
      ASSERT_LT(s.a, n);
      ASSERT_LT(s.b, n);
      ASSERT_NE(s.a, s.b);
      ASSERT_TRUE(seen.insert({std::min(s.a, s.b), std::max(s.a, s.b)}).second) << "duplicate";
      ASSERT_FALSE(isSingularPoint(t.minutiae[s.a].type));
      ASSERT_FALSE(isSingularPoint(t.minutiae[s.b].type));
      const int64_t d2 = dist2(t, s.a, s.b);
      ASSERT_GE(d2, 16);
      ASSERT_LE(d2, 249999);
      // The length must be the square root rounded half up.
      ASSERT_EQ(s.length, int(std::sqrt(double(d2)) + 0.5));
      ASSERT_EQ(s.angle, anguloSegmentoEntre(t.minutiae[s.a].x, t.minutiae[s.a].y,
                                             t.minutiae[s.b].x, t.minutiae[s.b].y));
      ASSERT_EQ(s.attribute, kSegmentAttributeNotComputed);
    }

    // Every Delaunay edge within the length bounds is a segment.
    std::vector<int> corners, neighbours;
    const int triangles = triangulaMinucias(t, &corners, &neighbours);
    for (int i = 0; i < 3 * triangles; ++i) {
      // i - i % 3 is the triangle's first entry and (i + 1) % 3 the next corner, so each triangle
      // yields its edges 0-1, 1-2 and 2-0.
      int a = corners[i], b = corners[i - i % 3 + (i + 1) % 3];
      int64_t d2 = dist2(t, a, b);
      if (d2 >= 16 && d2 <= 249999) {
        ASSERT_TRUE(seen.count({std::min(a, b), std::max(a, b)})) << "missing Delaunay edge";
      }
    }
    // Every ridge minutia is joined to each minutia strictly closer than its
    // eighth nearest (within the bounds).
    for (int i = 0; i < n; ++i) {
      if (isSingularPoint(t.minutiae[i].type)) continue;
      std::vector<int64_t> d;
      for (int j = 0; j < n; ++j) {
        if (j != i && !isSingularPoint(t.minutiae[j].type) && dist2(t, i, j) >= 16)
          d.push_back(dist2(t, i, j));
      }
      std::sort(d.begin(), d.end());
      // With fewer than eight candidates, every candidate within the bounds must be joined. The
      // comparison below is strict, so a minutia tied with the eighth distance is not required.
      const int64_t eighth = d.size() >= 8 ? d[7] : INT64_MAX;
      for (int j = 0; j < n; ++j) {
        if (j == i || isSingularPoint(t.minutiae[j].type)) continue;
        const int64_t d2 = dist2(t, i, j);
        if (d2 >= 16 && d2 < eighth && d2 <= 249999) {
          ASSERT_TRUE(seen.count({std::min(i, j), std::max(i, j)})) << "missing neighbour";
        }
      }
    }
  }
}

}  // namespace
}  // namespace ridgel
