// Border and mask filters over the template's minutiae.
#include "features/extract/border_filter.h"

#include <cmath>
#include <cstddef>

#include "features/extract/extract_parameters.h"

namespace ridgel {

namespace {

namespace ep = extract_parameters;

constexpr double kPi = 3.14159265358979323846;

// Binary image with bounds-checked reads: a pixel outside counts as white.
class BinaryView {
 public:
  BinaryView(const uint8_t* pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool black(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return pixels_[static_cast<std::size_t>(y) * width_ + x] == 0;
  }

 private:
  const uint8_t* pixels_;
  int width_;
  int height_;
};

// True when no pixel of row y (column x) from the first to the last
// coordinate, both included, walking by step, is black.
bool clearRow(const BinaryView& img, int y, int fromX, int toX, int step) {
  for (int x = fromX; step > 0 ? x <= toX : x >= toX; x += step) {
    if (img.black(x, y)) return false;
  }
  return true;
}

bool clearColumn(const BinaryView& img, int x, int fromY, int toY, int step) {
  for (int y = fromY; step > 0 ? y <= toY : y >= toY; y += step) {
    if (img.black(x, y)) return false;
  }
  return true;
}

// An axis line from the minutia to the image edge holds no ridge pixel
// (column 0 and row 0 are not examined).
bool exposed(const BinaryView& img, int x, int y) {
  const int g = ep::kAxisGap;
  if (x - g <= 0 || clearRow(img, y, x - g, 1, -1)) return true;
  if (x + g >= img.width() || clearRow(img, y, x + g, img.width() - 1, 1)) return true;
  if (y + g >= img.height() || clearColumn(img, x, y + g, img.height() - 1, 1)) return true;
  if (y - g <= 0 || clearColumn(img, x, y - g, 1, -1)) return true;
  return false;
}

// True when a ray of the fan on one side (-1 or +1) of `angle`, at 45, 42,
// ..., 3 degrees from it, ends on a ridge pixel.
bool fanClosed(const BinaryView& img, int x, int y, int angle, int side) {
  for (int offset = ep::kFanHalfAngle; offset > 0; offset -= ep::kFanStep) {
    const int t = angle + side * offset;
    // The ray's angle is taken in single precision, its end in double.
    const double radians = static_cast<float>(t * kPi / 180.0);
    int px = static_cast<int>(std::trunc(x + ep::kFanRadius * std::cos(radians) + 0.5));
    int py = static_cast<int>(std::trunc(y + ep::kFanRadius * std::sin(radians) + 0.5));
    if (px < 0) px = 0;
    if (py < 0) py = 0;
    if (px >= img.width()) px = img.width() - 1;
    if (py >= img.height()) py = img.height() - 1;
    if (img.black(px, py)) return true;
  }
  return false;
}

}  // namespace

int removeBorderMinutiae(RdTemplate& tpl, const uint8_t* binary, int width, int height) {
  if (binary == nullptr || width <= 0 || height <= 0) return 0;
  const BinaryView img(binary, width, height);
  const int before = tpl.minutiaCount;
  int i = 0;
  while (i < tpl.minutiaCount) {
    const Minutia& m = tpl.minutiae[i];
    const bool keep = !exposed(img, m.x, m.y) ||
                      (fanClosed(img, m.x, m.y, m.angle, -1) && fanClosed(img, m.x, m.y, m.angle, 1));
    if (keep) {
      ++i;
    } else {
      tpl.removeMinucia(i);  // the next minutia moves into index i
    }
  }
  return before - tpl.minutiaCount;
}

int removeMinutiaeOutsideMask(RdTemplate& tpl, const uint8_t* mask, int width, int height) {
  if (mask == nullptr) return tpl.minutiaCount;
  int i = 0;
  while (i < tpl.minutiaCount) {
    const Minutia& m = tpl.minutiae[i];
    const bool inside = m.x >= 0 && m.y >= 0 && m.x < width && m.y < height;
    if (inside && mask[static_cast<std::size_t>(m.y) * width + m.x] == 0) {
      tpl.removeMinucia(i);
    } else {
      ++i;
    }
  }
  return tpl.minutiaCount;
}

}  // namespace ridgel
