// Resolution normalisation of the caller's image into the work image.
#include "features/image/normalize_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "features/image/resample_region.h"

namespace ridgel {

namespace {

// The source range [first, last] (inclusive) of one axis.
struct SourceSpan {
  int first;
  int last;
};

// Central part of `size` source pixels that keeps `kept` of them; an odd
// excess loses its extra pixel at the far end.
SourceSpan centralSpan(int size, int kept) {
  const int excess = std::max(size - kept, 0);
  return {excess / 2, size - excess / 2 - excess % 2 - 1};
}

// Work size along one axis of a side of `size` pixels at `resolution` dpi.
int64_t scaledSide(int size, int resolution) {
  return static_cast<int64_t>(
      std::trunc(static_cast<double>(size) / resolution * kWorkResolutionDpi));
}

// Source pixels that map onto `limit` work pixels at `resolution` dpi.
int sourceSideForLimit(int limit, int resolution) {
  return static_cast<int>(std::trunc(static_cast<double>(resolution) * limit / kWorkResolutionDpi));
}

bool validResolution(int resolution) {
  return resolution >= kMinResolutionDpi && resolution <= kMaxResolutionDpi;
}

bool validSide(int64_t side) { return side >= kMinImageSide && side <= kMaxImageSide; }

}  // namespace

int normalizeResolution(WorkImage& work, const uint8_t* image, int width, int height, int xres,
                        int yres, int maxX, int maxY) {
  // The work image has 16-bit sides whatever the limits say.
  const int limitX = std::min(maxX, kMaxImageSide);
  const int limitY = std::min(maxY, kMaxImageSide);

  if (xres == kWorkResolutionDpi && yres == kWorkResolutionDpi) {
    if (!validSide(width) || !validSide(height)) return kNormalizeBadSize;
    const int workWidth = std::min(width, limitX);
    const int workHeight = std::min(height, limitY);
    if (workWidth < kMinImageSide || workHeight < kMinImageSide) return kNormalizeBadSize;
    const SourceSpan columns = centralSpan(width, workWidth);
    const SourceSpan rows = centralSpan(height, workHeight);
    work.resize(static_cast<int16_t>(workWidth), static_cast<int16_t>(workHeight));
    for (int y = 0; y < workHeight; ++y) {
      const uint8_t* src = image + static_cast<std::size_t>(rows.first + y) * width + columns.first;
      std::memcpy(work.data() + static_cast<std::size_t>(y) * workWidth, src, workWidth);
    }
    return kNormalizeOk;
  }

  if (!validResolution(xres) || !validResolution(yres)) return kNormalizeBadResolution;
  if (!validSide(width) || !validSide(height)) return kNormalizeBadSize;
  int64_t workWidth = scaledSide(width, xres);
  int64_t workHeight = scaledSide(height, yres);
  SourceSpan columns{0, width - 1};
  SourceSpan rows{0, height - 1};
  if (workWidth > limitX) {
    workWidth = limitX;
    columns = centralSpan(width, sourceSideForLimit(limitX, xres));
  }
  if (workHeight > limitY) {
    workHeight = limitY;
    rows = centralSpan(height, sourceSideForLimit(limitY, yres));
  }
  // A small image at a high resolution can shrink below the smallest size
  // the detector works on.
  if (workWidth < kMinImageSide || workHeight < kMinImageSide) return kNormalizeBadSize;
  if (columns.last < columns.first || rows.last < rows.first) return kNormalizeBadSize;

  work.resize(static_cast<int16_t>(workWidth), static_cast<int16_t>(workHeight));
  const PixelPoint destinationTopLeft{0, 0};
  const PixelPoint destinationBottomRight{static_cast<int16_t>(workHeight - 1),
                                          static_cast<int16_t>(workWidth - 1)};
  const PixelPoint sourceTopLeft{static_cast<int16_t>(rows.first),
                                 static_cast<int16_t>(columns.first)};
  const PixelPoint sourceBottomRight{static_cast<int16_t>(rows.last),
                                     static_cast<int16_t>(columns.last)};
  resampleRegion(work.data(), image, destinationTopLeft, destinationBottomRight, sourceTopLeft,
                 sourceBottomRight, static_cast<uint16_t>(width));
  return kNormalizeOk;
}

}  // namespace ridgel
