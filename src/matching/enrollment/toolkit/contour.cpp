// Outline tracing and directions along outlines.
#include "matching/enrollment/toolkit/contour.h"

#include <cmath>
#include <memory>
#include <new>

#include "matching/enrollment/toolkit/contour_trace.h"

namespace ridgel {

void freeContourPoints(ContourPoints* contour) {
  if (contour == nullptr) return;
  // A null record is accepted. The points array is freed before the record that holds it.
  delete[] contour->points;
  delete contour;
}

ContourPoints* traceContour(const Raster* raster, int32_t label, int32_t* count) {
  if (count != nullptr) *count = 0;
  if (raster == nullptr) return nullptr;
  // Holding the record in a unique_ptr lets each failure path free it.
  std::unique_ptr<ContourPoints> contour(new (std::nothrow) ContourPoints);
  if (!contour) return nullptr;
  contour->points = new (std::nothrow) ContourPoint[kContourCapacity];
  if (contour->points == nullptr ||
      !toolkit_detail::traceContourIn(*raster, label & 0xFF, contour.get())) {
    freeContourPoints(contour.release());
    return nullptr;
  }
  if (count != nullptr) *count = contour->count;
  return contour.release();
}

double pointDirection(PackedPosition p, PackedPosition q) {
  const double dx = positionX(q) - positionX(p);
  // y is negated so angles run counter-clockwise on an image whose y grows downwards.
  const double up = -(positionY(q) - positionY(p));
  const double length = std::sqrt(dx * dx + up * up);
  if (length == 0.0) return 0.0;
  // asin gives -90..90 from the upward part. Leftward vectors mirror to 180 - theta, and rightward
  // negatives wrap by 360. For example, dx -1 with up 0 gives 180, and dx 0 with up -1 gives 270.
  const double theta = std::asin(up / length) * 180.0 / 3.14159265358979323846;
  if (dx < 0) return 180.0 - theta;
  return theta < 0 ? theta + 360.0 : theta;
}

namespace {

PackedPosition positionOf(const ContourPoint& p) { return packPosition(p.x, p.y); }

}  // namespace

double contourPointDirection(const ContourPoints* contour, int32_t i, int32_t j) {
  if (contour == nullptr || i < 0 || j < 0 || i >= contour->count || j >= contour->count) return -1.0;
  return pointDirection(positionOf(contour->points[i]), positionOf(contour->points[j]));
}

double contourChordDirection(const ContourPoints* contour, int32_t i, int32_t k) {
  if (contour == nullptr || k < 0 || contour->count < k + 1 || i < 0 || i >= contour->count) return -1.0;
  int32_t from = i - k;
  int32_t to = i + k;
  // Near the ends the chord is shifted to span only k points. For example, with count 10 and k 3,
  // i 1 uses points 0..3 and i 8 uses points 6..9.
  if (from < 0) {
    from = 0;
    to = k;
  } else if (to >= contour->count) {
    from = contour->count - k - 1;
    to = contour->count - 1;
  }
  return contourPointDirection(contour, from, to);
}

}  // namespace ridgel
