// Rotations of whole rasters about their centre, bilinear.
#include <cmath>

#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The source value at (sx, sy), bilinear between the four pixels around it
// (the pixel itself in the last column or row), at most 255; fill outside.
int32_t sampleBilinear(const Raster& source, double sx, double sy, int32_t fill) {
  if (!(sx >= 0.0) || !(sy >= 0.0) || sx >= source.width || sy >= source.height) return fill;
  const int32_t x0 = static_cast<int32_t>(sx);
  const int32_t y0 = static_cast<int32_t>(sy);
  if (x0 >= source.width - 1 || y0 >= source.height - 1) return source.rows[y0][x0];
  const double fx = sx - x0;
  const double fy = sy - y0;
  const double top = source.rows[y0][x0] * (1.0 - fx) + source.rows[y0][x0 + 1] * fx;
  const double bottom = source.rows[y0 + 1][x0] * (1.0 - fx) + source.rows[y0 + 1][x0 + 1] * fx;
  const int32_t value = static_cast<int32_t>(top * (1.0 - fy) + bottom * fy);
  return value > 255 ? 255 : value;
}

// Writes into out the source turned by angle about the aligned centres.
void rotateInto(const Raster& source, Raster* out, double angle, int32_t fill) {
  const double sn = std::sin(angle * kPi / 180.0);
  const double cs = std::cos(angle * kPi / 180.0);
  for (int32_t y = 0; y < out->height; ++y) {
    for (int32_t x = 0; x < out->width; ++x) {
      const int32_t dx = x - out->width / 2;
      const int32_t dy = y - out->height / 2;
      const double sx = cs * dx + sn * dy + source.width / 2;
      const double sy = cs * dy - sn * dx + source.height / 2;
      out->rows[y][x] = static_cast<uint8_t>(sampleBilinear(source, sx, sy, fill));
    }
  }
}

}  // namespace

Raster* rotateRaster(const Raster* raster, double angle) {
  if (raster == nullptr || !std::isfinite(angle)) return nullptr;
  Raster* out = newRaster(raster->width, raster->height);
  if (out != nullptr) rotateInto(*raster, out, angle, 255);
  return out;
}

Raster* rotateShiftRaster(const Raster* raster, int32_t a, int32_t b, double angle, int32_t fill) {
  if (raster == nullptr || !std::isfinite(angle)) return nullptr;
  const double diagonal = std::sqrt(static_cast<double>(raster->width) * raster->width +
                                    static_cast<double>(raster->height) * raster->height);
  toolkit_detail::GridPtr<Raster> turned(newRaster(static_cast<int32_t>(diagonal), static_cast<int32_t>(diagonal)));
  Raster* out = newRaster(raster->width, raster->height);
  if (!turned || out == nullptr) {
    freeRaster(out);
    return nullptr;
  }
  rotateInto(*raster, turned.get(), -angle, fill);
  fillRaster(out, fill);
  // The window of the source's size centred on the turned raster, moved a
  // pixels right and b pixels up.
  const int64_t offsetX = static_cast<int64_t>(turned->width / 2) - raster->width / 2 - a;
  const int64_t offsetY = static_cast<int64_t>(turned->height / 2) - raster->height / 2 + b;
  for (int32_t y = 0; y < out->height; ++y) {
    const int64_t ty = y + offsetY;
    if (ty < 0 || ty >= turned->height) continue;
    for (int32_t x = 0; x < out->width; ++x) {
      const int64_t tx = x + offsetX;
      if (tx >= 0 && tx < turned->width) out->rows[y][x] = turned->rows[ty][tx];
    }
  }
  return out;
}

}  // namespace ridgel
