// Pixel-by-pixel operations on 8-bit rasters.
#include <cmath>
#include <cstdint>
#include <limits>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {

using toolkit_detail::elementCount;
using toolkit_detail::sameSize;

int32_t replaceValue(Raster* raster, int32_t oldValue, int32_t newValue) {
  if (raster == nullptr) return 0;
  const size_t n = elementCount(*raster);
  for (size_t i = 0; i < n; ++i) {
    // Compared as ints, an oldValue outside 0..255 matches no pixel; newValue is stored as its low
    // 8 bits.
    if (raster->data[i] == oldValue) raster->data[i] = static_cast<uint8_t>(newValue);
  }
  return 1;
}

int32_t countValue(const Raster* raster, int32_t value) {
  if (raster == nullptr) return 0;
  const size_t n = elementCount(*raster);
  int32_t count = 0;
  // By the same rule a value outside 0..255 counts 0, as does a null raster.
  for (size_t i = 0; i < n; ++i) count += raster->data[i] == value ? 1 : 0;
  return count;
}

int32_t centroidOfValue(const Raster* raster, int32_t value, float* x, float* y) {
  double sumX = 0.0;
  double sumY = 0.0;
  int64_t count = 0;
  if (raster != nullptr) {
    for (int32_t r = 0; r < raster->height; ++r) {
      for (int32_t c = 0; c < raster->width; ++c) {
        if (raster->rows[r][c] != value) continue;
        sumX += c;
        sumY += r;
        ++count;
      }
    }
  }
  const bool found = count > 0;
  // Matching pixels at (1, 2) and (3, 4) give x = 2 and y = 3.
  if (x != nullptr) *x = found ? static_cast<float>(sumX / count) : -1.0f;
  if (y != nullptr) *y = found ? static_cast<float>(sumY / count) : -1.0f;
  return found ? 1 : 0;
}

namespace {

// Applies op(pixel, otherPixel) -> new pixel over two rasters of one size.
template <typename Op>
int32_t combine(Raster* raster, const Raster* other, Op op) {
  if (!sameSize(raster, other)) return 0;
  const size_t n = elementCount(*raster);
  // op sees both pixels widened to its parameter type; only the low 8 bits of its result are
  // stored.
  for (size_t i = 0; i < n; ++i) raster->data[i] = static_cast<uint8_t>(op(raster->data[i], other->data[i]));
  return 1;
}

template <typename Op>
int32_t map(Raster* raster, Op op) {
  if (raster == nullptr) return 0;
  const size_t n = elementCount(*raster);
  for (size_t i = 0; i < n; ++i) raster->data[i] = static_cast<uint8_t>(op(raster->data[i]));
  return 1;
}

}  // namespace

int32_t andRaster(Raster* raster, const Raster* other) {
  return combine(raster, other, [](int32_t a, int32_t b) { return a != 0 && b != 0 ? 255 : 0; });
}

int32_t setWhereZero(Raster* raster, const Raster* other) {
  return combine(raster, other, [](int32_t a, int32_t b) { return b == 0 ? 255 : a; });
}

int32_t blendRaster(Raster* raster, const Raster* other, int32_t weight) {
  if (weight < 0 || weight == INT32_MAX) return 0;
  const int64_t w = weight;
  // Example: weight 2, pixel 100 and other 10 give (200 + 10) / 3 = 70; weight 0 copies other.
  return combine(raster, other, [w](int64_t a, int64_t b) { return (w * a + b) / (w + 1); });
}

int32_t addSaturate(Raster* raster, const Raster* other) {
  // 200 + 100 stores 255 instead of wrapping to 44.
  return combine(raster, other, [](int32_t a, int32_t b) { return a + b > 255 ? 255 : a + b; });
}

int32_t invertRaster(Raster* raster) {
  // ~p of a widened pixel leaves 255 - p in its low 8 bits, so 0 becomes 255 and 200 becomes 55.
  return map(raster, [](uint32_t p) { return ~p; });
}

int32_t shiftRasterRight(Raster* raster, int32_t n) {
  // Shift counts wrap at 32: n = 33 shifts by 1, n = 32 changes nothing, and n = 8..31 clears
  // every pixel.
  const uint32_t s = static_cast<uint32_t>(n) & 31u;
  return map(raster, [s](uint32_t p) { return p >> s; });
}

int32_t shiftRasterLeft(Raster* raster, int32_t n) {
  const uint32_t s = static_cast<uint32_t>(n) & 31u;
  // Bits shifted past bit 7 are lost: 0x81 shifted by 1 stores 0x02.
  return map(raster, [s](uint32_t p) { return p << s; });
}

Raster* thresholdRaster(const Raster* raster, int32_t t, int32_t below, int32_t above) {
  Raster* out = cloneRaster(raster);
  if (out != nullptr) {
    // below and above are stored as their low 8 bits.
    map(out, [=](int32_t p) { return p < t ? below : above; });
  }
  return out;
}

int32_t stretchRange(Raster* raster, int32_t lo, int32_t hi) {
  if (raster == nullptr) return 0;
  // An empty or reversed range succeeds without touching any pixel.
  if (lo >= hi) return 1;
  const int64_t range = static_cast<int64_t>(hi) - lo;
  return map(raster, [=](int64_t p) -> int64_t {
    if (p < lo) return 0;
    if (p > hi) return 255;
    // With lo 50 and hi 150, pixel 100 maps to 50 * 255 / 100 = 127 after integer division.
    return (p - lo) * 255 / range;
  });
}

int32_t normalizeMinMax(Raster* raster) {
  if (raster == nullptr || elementCount(*raster) == 0) return 0;
  int32_t lo = 255;
  int32_t hi = 0;
  const size_t n = elementCount(*raster);
  for (size_t i = 0; i < n; ++i) {
    lo = raster->data[i] < lo ? raster->data[i] : lo;
    hi = raster->data[i] > hi ? raster->data[i] : hi;
  }
  if (hi == lo) return 0;  // the stretch is undefined; the raster stays as it is
  const double scale = 255.0 / (hi - lo);
  // Truncates: with lo 10 and hi 60 the scale is 5.1, and pixel 35 maps to 127.
  return map(raster, [=](int32_t p) { return static_cast<int32_t>((p - lo) * scale); });
}

int32_t normalizeMeanVariance(Raster* raster, double targetMean, double targetVariance) {
  if (raster == nullptr || elementCount(*raster) == 0) return 0;
  const size_t n = elementCount(*raster);
  long double sum = 0.0L;
  for (size_t i = 0; i < n; ++i) sum += raster->data[i];
  // Mean and population variance (divided by n, not n - 1) over every pixel.
  const long double mean = sum / n;
  long double squares = 0.0L;
  for (size_t i = 0; i < n; ++i) squares += (raster->data[i] - mean) * (raster->data[i] - mean);
  const long double variance = squares / n;
  return map(raster, [=](int32_t p) {
    const long double d = p - mean;
    // A constant raster has no spread to rescale: every pixel is the mean.
    const long double spread =
        variance > 0.0L ? std::sqrt(static_cast<long double>(targetVariance) * d * d / variance) : 0.0L;
    long double value = p > mean ? targetMean + spread : targetMean - spread;
    // Converted to 16 bits (saturating instead of overflowing), then stored in 8.
    if (!(value > -32768.0L)) value = -32768.0L;
    if (value > 32767.0L) value = 32767.0L;
    // Results outside 0..255 keep only their low 8 bits in the store, so 300 ends up as 44.
    return static_cast<int32_t>(static_cast<int16_t>(value));
  });
}

int32_t roundNearest(double x) {
  if (std::isnan(x)) return 0;
  // Non-negatives take ceil(x - 0.5): 2.6 gives ceil(2.1) = 3 and 2.5 gives 2; out-of-range
  // results saturate to the int32 limits.
  const double r = x >= 0.0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace ridgel
