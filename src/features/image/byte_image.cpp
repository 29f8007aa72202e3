// ByteImage construction, packed copies, file dumps, statistics and
// neighbour access.
#include "features/image/byte_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ridgel {

// The vector is value-initialised, so every pixel starts at 0.
ByteImage::ByteImage(int width, int height)
    : width_(width), height_(height), pixels_(matrixArea(width, height, 1)) {}

ByteImage::ByteImage(int width, int height, uint8_t value)
    : width_(width), height_(height), pixels_(matrixArea(width, height, 1), value) {}

// buffer must hold at least pixelCount() bytes, which is not checked here. The empty test keeps a
// null buffer out of memcpy for a 0-pixel image.
void ByteImage::loadRows(const uint8_t* buffer) {
  if (!pixels_.empty()) std::memcpy(pixels_.data(), buffer, pixels_.size());
}

void ByteImage::copyOut(uint8_t* buffer) const {
  if (!pixels_.empty()) std::memcpy(buffer, pixels_.data(), pixels_.size());
}

void ByteImage::flipVertical() {
  // Rows are swapped in pairs from both ends. With height 5 the pairs are (0,4) and (1,3), and row
  // 2 stays in place; with height 0 or 1 the loop never runs.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(row(top), row(top) + width_, row(bottom));
  }
}

bool ByteImage::dumpText(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* r = row(y);
    for (int x = 0; x < width_; ++x) std::fprintf(f, "%3d ", r[x]);
    std::fputc('\n', f);
  }
  // The fclose result is returned, so an error while flushing the buffered text also gives false.
  return std::fclose(f) == 0;
}

bool ByteImage::dumpRaw(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // The write result is taken before closing, so the file is closed even after a short write; true
  // needs both the full write and the close to succeed.
  const bool written = std::fwrite(pixels_.data(), 1, pixels_.size(), f) == pixels_.size();
  return std::fclose(f) == 0 && written;
}

uint8_t ByteImage::maxValue() const {
  if (pixels_.empty()) return 0;
  return *std::max_element(pixels_.begin(), pixels_.end());
}

uint8_t ByteImage::minValue() const {
  if (pixels_.empty()) return 0;
  return *std::min_element(pixels_.begin(), pixels_.end());
}

int64_t ByteImage::countValue(uint8_t v) const {
  return std::count(pixels_.begin(), pixels_.end(), v);
}

double ByteImage::mean() const {
  if (pixels_.empty()) return 0.0;
  uint64_t sum = 0;
  // A 64-bit sum of bytes stays exact well past any image that fits in memory: even 10^9 pixels of
  // 255 give only about 2.6 x 10^11.
  for (uint8_t p : pixels_) sum += p;
  return static_cast<double>(sum) / static_cast<double>(pixels_.size());
}

// Divides by the pixel count, not count - 1, and recomputes mean() in a separate pass.
double ByteImage::stdDev() const {
  if (pixels_.empty()) return 0.0;
  const double m = mean();
  double sum = 0.0;
  for (uint8_t p : pixels_) sum += (p - m) * (p - m);
  return std::sqrt(sum / static_cast<double>(pixels_.size()));
}

bool ByteImage::neighbourInside(int direction, PackedPoint p) const {
  return ridgel::neighbourInside(width_, height_, direction, p);
}

PackedPoint ByteImage::neighbourPoint(int direction, PackedPoint p) const {
  return ridgel::neighbourPoint(direction, p);
}

// Outside neighbours read as 0, which looks the same as a pixel that holds 0.
uint8_t ByteImage::neighbourValue(int direction, PackedPoint p) const {
  if (!neighbourInside(direction, p)) return 0;
  const PackedPoint n = ridgel::neighbourPoint(direction, p);
  return at(packedX(n), packedY(n));
}

bool ByteImage::findNeighbourWithValue(uint8_t v, PackedPoint p, int* direction) const {
  for (int d = 0; d < kNeighbourDirections; ++d) {
    // neighbourInside is tested separately so that a search for v = 0 never matches a position
    // outside the image.
    if (neighbourInside(d, p) && neighbourValue(d, p) == v) {
      *direction = d;
      return true;
    }
  }
  return false;
}

int ByteImage::countNeighboursWithValue(uint8_t v, PackedPoint p) const {
  int count = 0;
  for (int d = 0; d < kNeighbourDirections; ++d) {
    // The result is at most 8 and is smaller near the border, where outside neighbours are not
    // counted.
    if (neighbourInside(d, p) && neighbourValue(d, p) == v) ++count;
  }
  return count;
}

}  // namespace ridgel
