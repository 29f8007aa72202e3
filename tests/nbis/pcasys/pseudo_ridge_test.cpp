// Pseudo-ridge tracing on synthetic input: no foreground, a map of the
// wrong size and start cells outside the array give no whorl evidence, and
// concentric circles (a whorl) give it where straight ridges do not.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nbis/pcasys/pcasys_params.h"
#include "nbis/pcasys/pseudo_ridge.h"

namespace ridgel::nbis {
namespace {

// A 58 x 62 ar2-shaped array of doubled-angle vectors for ridges running at
// angle(i, j) radians.
template <typename Angle>
OrientationArray field(Angle angle) {
  OrientationArray a;
  a.rows = 58;
  a.cols = 62;
  for (int i = 0; i < a.rows; ++i)
    for (int j = 0; j < a.cols; ++j) {
      const double t = angle(i, j);
      a.x.push_back(static_cast<float>(std::cos(2 * t)));
      a.y.push_back(static_cast<float>(std::sin(2 * t)));
    }
  return a;
}

TEST(PcasysPseudo, WhorlEvidenceOnlyFromForegroundCircles) {
  const PSEUDO_PRS prs = pcasys_default_parms("").pseudo;
  const std::vector<uint8_t> all(64 * 60, 1), none(64 * 60, 0);
  // Ridges along circles around (29, 31): tangent direction, rows growing down.
  const auto circles = field([](int i, int j) { return std::atan2(-(j - 31.0), -(i - 29.0)); });
  const auto straight = field([](int, int) { return 0.3; });
  EXPECT_TRUE(pseudo(all, circles, prs));
  EXPECT_FALSE(pseudo(none, circles, prs));
  EXPECT_FALSE(pseudo(all, straight, prs));
  EXPECT_FALSE(pseudo(std::vector<uint8_t>(10, 1), circles, prs));
  PSEUDO_PRS outside = prs;
  outside.initi_e = 58;
  EXPECT_FALSE(pseudo(all, circles, outside));
}

}  // namespace
}  // namespace ridgel::nbis
