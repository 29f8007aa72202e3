// The extractor's intermediate-image getters.
#include "features/extract/rd_module_extract.h"

#include <algorithm>
#include <cstddef>

#include "features/extract/display_images.h"
#include "features/extract/extract_parameters.h"

namespace ridgel {

namespace {

// On any failure the output pointers are left untouched.
int handOut(const uint8_t* pixels, int w, int h, const uint8_t** buffer, int* width,
            int* height) {
  if (pixels == nullptr || w <= 0 || h <= 0) return kExtractNoImage;
  *buffer = pixels;
  *width = w;
  *height = h;
  return kExtractOk;
}

}  // namespace

// Type 3 has no image, so it falls to the default and returns kExtractNoImage, as any unlisted
// type does.
int RdModuleExtract::getImage(int type, const uint8_t** buffer, int* width, int* height) {
  switch (type) {
    case kWorkImage:
      return getWorkImage(buffer, width, height);
    case kBinaryImage:
      return getBinaryImage(buffer, width, height);
    case kQualityImage:
      return getQualityImage(buffer, width, height);
    case kDirectionImage:
      return getDirectionImage(buffer, width, height);
    case kCurveImage:
      return getCurveImage(buffer, width, height);
    default:
      return kExtractNoImage;
  }
}

// The work image and binary image getters hand out existing buffers without copying, so they can
// be const.
int RdModuleExtract::getWorkImage(const uint8_t** buffer, int* width, int* height) const {
  return handOut(workImage_.data(), workImage_.width(), workImage_.height(), buffer, width,
                 height);
}

int RdModuleExtract::getBinaryImage(const uint8_t** buffer, int* width, int* height) const {
  return handOut(detection_.binary, detection_.binaryWidth, detection_.binaryHeight, buffer,
                 width, height);
}

int RdModuleExtract::getQualityImage(const uint8_t** buffer, int* width, int* height) {
  // The image is rendered anew on each call, replacing the previous buffer. This is why an earlier
  // pointer from this getter stops being valid.
  const int block = lfsParms_.blocksize;
  qualityImage_ = renderQualityImage(detection_.qualityMap, detection_.mapWidth,
                                     detection_.mapHeight, block);
  // The size is the map size times the block size. With 8-pixel blocks, a 40 x 50 map gives 320 x
  // 400. An empty render yields kExtractNoImage.
  return handOut(qualityImage_.empty() ? nullptr : qualityImage_.data(),
                 detection_.mapWidth * block, detection_.mapHeight * block, buffer, width,
                 height);
}

int RdModuleExtract::getDirectionImage(const uint8_t** buffer, int* width, int* height) {
  const int block = lfsParms_.blocksize;
  directionImage_ = renderDirectionImage(detection_.directionMap, detection_.mapWidth,
                                         detection_.mapHeight, block, lfsParms_.num_directions);
  return handOut(directionImage_.empty() ? nullptr : directionImage_.data(),
                 detection_.mapWidth * block, detection_.mapHeight * block, buffer, width,
                 height);
}

int RdModuleExtract::getCurveImage(const uint8_t** buffer, int* width, int* height) {
  const int w = workImage_.width();
  const int h = workImage_.height();
  // Without a work image there is no frame to paint into, so the curves are not built at all.
  if (w <= 0 || h <= 0) return kExtractNoImage;
  // The curves are rebuilt from the template on every call.
  constroiCurvas();
  curveImage_.assign(static_cast<std::size_t>(w) * h, 0);
  for (int c = 0; c < curveCount; ++c) {
    const TemplateCurve& curve = curves[c];
    // Curves with fewer than kMinPaintedCurvePoints points are not painted.
    if (curve.count < extract_parameters::kMinPaintedCurvePoints) continue;
    // Painting stops at whichever is smaller, the declared count or the stored points, so it never
    // reads past the vector.
    const int used = std::min<int>(curve.count, static_cast<int>(curve.points.size()));
    for (int p = 0; p < used; ++p) {
      // Template coordinates are moved into the work image by subtracting the offsets. Points that
      // then fall outside the image are skipped.
      const int x = curve.points[p].x - offsetX_;
      const int y = curve.points[p].y - offsetY_;
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      curveImage_[static_cast<std::size_t>(y) * w + x] = extract_parameters::kPaint;
    }
  }
  return handOut(curveImage_.data(), w, h, buffer, width, height);
}

}  // namespace ridgel
