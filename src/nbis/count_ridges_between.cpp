// Ridge count between two points of a 0/255 binary image.
#include "nbis/count_ridges_between.h"

#include "nbis/line_geometry.h"
#include "nbis/ridge_counts.h"

namespace ridgel::nbis {

namespace {

constexpr int kRidgePixel = 0;
constexpr int kValleyPixel = 255;

// Steps of the edge walk that confirms a crossing.
constexpr int kMaxRidgeSteps = 10;

bool inside(int x, int y, int width, int height) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

}  // namespace

int countRidgesBetween(int x1, int y1, int x2, int y2, const unsigned char* binary, int width,
                       int height) {
  if (binary == nullptr || width < 1 || height < 1 || !inside(x1, y1, width, height) ||
      !inside(x2, y2, width, height)) {
    return kRidgeCountBadArgument;
  }
  LinePoints line;
  line_points(&line, x1, y1, x2, y2);
  return count_ridges_on_line(line, kValleyPixel, kRidgePixel, binary, width, height,
                              kMaxRidgeSteps);
}

}  // namespace ridgel::nbis
