// An RGB buffer for the display tests with canary bytes on both sides, a
// grey source image, and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ridgel::test {

class RgbTestImage {
 public:
  static constexpr std::size_t kGuard = 64;
  static constexpr unsigned char kCanary = 0xA5;

  // A grey image whose pixel (x, y) has value (x + 3y) % 200 + 20, so every
  // drawn colour differs from the grey below it.
  RgbTestImage(int width, int height)
      : width_(width), height_(height),
        grey_(static_cast<std::size_t>(width) * height),
        buffer_(grey_.size() * 3 + 2 * kGuard, kCanary) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) grey_[static_cast<std::size_t>(y) * width + x] = greyAt(x, y);
  }

  static unsigned char greyAt(int x, int y) { return static_cast<unsigned char>((x + 3 * y) % 200 + 20); }

  const unsigned char* grey() const { return grey_.data(); }
  unsigned char* rgb() { return buffer_.data() + kGuard; }
  int width() const { return width_; }
  int height() const { return height_; }

  // 0xRRGGBB at (x, y).
  int32_t at(int x, int y) const {
    const unsigned char* p = buffer_.data() + kGuard + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
  bool isGrey(int x, int y) const {
    const int32_t g = greyAt(x, y);
    return at(x, y) == ((g << 16) | (g << 8) | g);
  }
  bool canariesIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (buffer_[i] != kCanary || buffer_[buffer_.size() - 1 - i] != kCanary) return false;
    }
    return true;
  }
  // Pixels of exactly this colour.
  int count(int32_t colour) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += at(x, y) == colour;
    return n;
  }

 private:
  int width_;
  int height_;
  std::vector<unsigned char> grey_;
  std::vector<unsigned char> buffer_;
};

}  // namespace ridgel::test
