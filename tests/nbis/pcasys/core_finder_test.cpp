// Core finding on synthetic orientation arrays: the fall-backs when no
// candidate exists, the angle conversion's special cases, and registration
// with a core far outside the image.
#include <gtest/gtest.h>

#include <climits>

#include "nbis/pcasys/core_finder.h"
#include "nbis/pcasys/orientation.h"

namespace ridgel::nbis {
namespace {

OrientationArray uniform(int rows, int cols, float x, float y) {
  OrientationArray a;
  a.rows = rows;
  a.cols = cols;
  a.x.assign(static_cast<size_t>(rows) * cols, x);
  a.y.assign(a.x.size(), y);
  return a;
}

TEST(PcasysCoreFinder, NoCandidateGivesClassThreeAtTheFallbackCore) {
  const R92A_PRS prs{0.01f};
  struct Case {
    const char* name;
    float x, y;
  } const cases[] = {{"too short to have angles", 0.05f, 0.05f},
                     {"parallel horizontal ridges", 1.0f, 0.0f},
                     {"parallel diagonal ridges", 0.0f, 1.0f}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    R92Result raw;
    r92a(uniform(28, 30, c.x, c.y), prs, &x, &y, &raw);
    EXPECT_EQ(3, raw.r92class) << c.name;
    EXPECT_EQ(256, x) << c.name;
    EXPECT_EQ(256, y) << c.name;
  }
}

TEST(PcasysCoreFinder, AnglesOfTheSpecialDirections) {
  OrientationArray a = uniform(2, 3, 0.0f, 0.0f);
  // (x, y) per cell: short, x = 0 with y of either sign, x < 0 with y = 0,
  // and the plain quadrants.
  a.x = {0.01f, 0.0f, 0.0f, -1.0f, 1.0f, -1.0f};
  a.y = {0.01f, 1.0f, -1.0f, 0.0f, 1.0f, -1.0f};
  AngleGrid g;
  r92_angles(a, 0.01f, &g);
  EXPECT_EQ(kNoAngle, g.a[0][0]);   // padding row and column
  EXPECT_EQ(kNoAngle, g.a[1][1]);   // short vector
  EXPECT_EQ(45.0f, g.a[2][1]);
  EXPECT_EQ(-45.0f, g.a[3][1]);
  EXPECT_EQ(90.0f, g.a[1][2]);
  EXPECT_NEAR(22.5f, g.a[2][2], 1e-4);
  EXPECT_NEAR(-67.5f, g.a[3][2], 1e-4);
  EXPECT_EQ(kNoAngle, g.a[4][1]);   // beyond the array
}

TEST(PcasysRegistration, CoreFarOutsideLeavesEverySquareEmpty) {
  PixelOrientations p;
  p.width = 512;
  p.height = 480;
  p.index.assign(512u * 480u, 0);
  const RGAR_PRS prs{245, 189};
  for (int core : {INT_MIN, INT_MAX, -100000}) {
    OrientationArray r;
    rgar(p, core, core, prs, &r);
    ASSERT_EQ(28, r.rows);
    for (float v : r.x) EXPECT_EQ(0.0f, v);
  }
  OrientationArray centred;
  rgar(p, 245, 189, prs, &centred);
  EXPECT_EQ(slitVectors().c[0] * 256.0f, centred.xAt(10, 10));
}

}  // namespace
}  // namespace ridgel::nbis
