// The extractor's growing work image buffer.
#include "features/image/work_image.h"

namespace ridgel {

void WorkImage::resize(int16_t width, int16_t height) {
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A smaller or equal size reuses the existing buffer, so capacity only grows.
  if (needed > capacity_) {
    // new runs before reset, so a throw leaves the old buffer, capacity and size in place.
    pixels_.reset(new uint8_t[needed]);
    capacity_ = needed;
  }
  width_ = width;
  height_ = height;
}

void WorkImage::release() {
  pixels_.reset();
  capacity_ = 0;
  width_ = 0;
  height_ = 0;
}

}  // namespace ridgel
