// Line angle and direction between two pixel points.
#include "features/image/line_direction.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

TEST(LineDirection, LineAngle) {
  struct Case {
    int x1, y1, x2, y2;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 1, -1, 45},    {0, 0, 1, 1, 135}, {3, 3, 3, 3, -1},    {5, 0, 5, 9, 90},
      {0, 7, -4, 7, 0},     {0, 0, -1, 1, 45}, {0, 0, -1, -1, 135}, {0, 0, 10, -1, 6},
      {0, 0, -10, -1, 174}, {0, 0, -10, 1, 6},
  };
  // lineAngle ignores direction and reports 0 to 179, counting negative y as up: (1, -1) and (-1,
  // 1) are both 45, a 5.7 degree slope rounds to 6 or 174, and equal points give -1.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, lineAngle(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(LineDirection, LineDirection) {
  struct Case {
    int x1, y1, x2, y2;
    int expected;
  };
  const Case cases[] = {
      {0, 0, -1, 0, 180}, {0, 0, 1, 0, 0},     {0, 0, 0, 1, 90}, {0, 0, 0, -1, 270},
      {0, 0, 1, -1, 315}, {0, 0, -1, -1, 225}, {2, 2, 2, 2, -1}, {0, 0, 10, -1, 355},
  };
  // lineDirection keeps direction, from 0 to 359 with positive y at 90; (10, -1) gives 355, not
  // the 354 that rounding 354.3 would give.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, lineDirection(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

}  // namespace
}  // namespace ridgel
