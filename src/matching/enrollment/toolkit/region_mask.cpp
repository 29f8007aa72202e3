// Mask smoothing: keep the largest region, trace and smooth its outline,
// and redraw the mask from the smoothed outline.
#include "matching/enrollment/toolkit/region_mask.h"

#include <memory>
#include <new>
#include <vector>

#include "matching/enrollment/toolkit/contour.h"
#include "matching/enrollment/toolkit/contour_trace.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/label_table.h"
#include "matching/enrollment/toolkit/lowess.h"

namespace ridgel {
namespace {

using toolkit_detail::GridPtr;

constexpr int32_t kLabelCapacity = 10000;  // labels stay below 10000: 16 bits hold them
constexpr int32_t kPeriodicPadding = 50;
constexpr double kSpanFraction = 0.1;

// Labels the raster into a 16-bit label image that keeps only the most
// populous label (the first of equal counts; 2 with at most one component).
// Returns that label, or 0 when memory ran out.
int32_t keepLargestLabel(Raster* raster, Raster16* labels) {
  std::vector<int32_t> numbers;
  const int32_t count = toolkit_detail::labelPixels(
      raster->width, raster->height, kLabelCapacity, [raster](size_t i) { return raster->data[i] != 0; },
      numbers);
  std::vector<int32_t> sizes(static_cast<size_t>(count) + 2, 0);
  for (int32_t label : numbers) ++sizes[label];
  int32_t best = 2;
  for (int32_t label = 3; label < count + 2; ++label) {
    if (sizes[label] > sizes[best]) best = label;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int32_t label = numbers[i] == best ? best : 0;
    labels->data[i] = static_cast<int16_t>(label);
    raster->data[i] = static_cast<uint8_t>(label);
  }
  return best;
}

// Smooths one coordinate of the outline, padded periodically by 50 points on
// both sides, and returns the smoothed values for the outline's own points.
bool smoothCoordinate(const ContourPoints& contour, bool xCoordinate, std::vector<int32_t>& out) {
  const int32_t count = contour.count;
  const int32_t n = count + 2 * kPeriodicPadding;
  std::vector<double> t(n), values(n), smoothed(n), weights(n), residuals(n);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t source = (k - kPeriodicPadding + count) % count;
    const ContourPoint& p = contour.points[source];
    t[k] = k + 1;
    values[k] = xCoordinate ? p.x : p.y;
  }
  if (!lowessSmooth(t.data(), values.data(), n, kSpanFraction, 0, 0.0, smoothed.data(), weights.data(),
                    residuals.data())) {
    return false;
  }
  out.resize(count);
  for (int32_t k = 0; k < count; ++k) out[k] = roundNearest(smoothed[k + kPeriodicPadding]);
  return true;
}

}  // namespace

Raster* smoothRegionMask(Raster* raster) {
  return toolkit_detail::unlessOutOfMemory<Raster*>(static_cast<Raster*>(nullptr), [&]() -> Raster* {
    if (raster == nullptr) return nullptr;
    GridPtr<Raster> mask(newRaster(raster->width, raster->height));
    GridPtr<Raster16> labels(newRaster16(raster->width, raster->height));
    std::unique_ptr<ContourPoint[]> points(new (std::nothrow) ContourPoint[kContourCapacity]);
    if (!mask || !labels || !points) return nullptr;
    fillRaster(mask.get(), 0);
    const int32_t label = keepLargestLabel(raster, labels.get());
    ContourPoints contour;
    contour.points = points.get();
    if (!toolkit_detail::traceContourIn(*labels, label, &contour)) return nullptr;
    if (contour.count == 0) return mask.release();

    std::vector<int32_t> xs, ys;
    if (!smoothCoordinate(contour, true, xs) || !smoothCoordinate(contour, false, ys)) return nullptr;
    // Leftmost and rightmost drawn column per row; -1 while a row has none.
    std::vector<int32_t> leftmost(static_cast<size_t>(raster->height), -1);
    std::vector<int32_t> rightmost(static_cast<size_t>(raster->height), -1);
    for (int32_t k = 0; k < contour.count; ++k) {
      const int32_t x = xs[k] < 0 ? 0 : xs[k];
      const int32_t y = ys[k] < 0 ? 0 : ys[k];
      if (x >= raster->width || y >= raster->height) continue;
      if (leftmost[y] < 0 || x < leftmost[y]) leftmost[y] = x;
      if (x > rightmost[y]) rightmost[y] = x;
    }
    for (int32_t y = 0; y < raster->height; ++y) {
      for (int32_t x = leftmost[y]; x >= 0 && x <= rightmost[y]; ++x) mask->rows[y][x] = 1;
    }
    return mask.release();
  });
}

}  // namespace ridgel
