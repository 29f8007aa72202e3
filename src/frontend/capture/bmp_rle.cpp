// RLE8 and RLE4 decoding and encoding of BMP pixel data.
#include "frontend/capture/bmp_rle.h"

#include <algorithm>

namespace ridgel {

namespace {

constexpr uint8_t kEscape = 0;
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

// The write position; x and y are 64-bit so that any number of deltas in the
// data cannot overflow them.
class RleCanvas {
 public:
  RleCanvas(uint8_t* indices, int width, int height)
      : indices_(indices), width_(width), height_(height) {}

  void put(uint8_t index) {
    if (x_ < width_ && y_ < height_) {
      indices_[static_cast<std::size_t>(y_) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x_)] = index;
    }
    ++x_;
  }
  void endOfLine() {
    x_ = 0;
    ++y_;
  }
  void move(int dx, int dy) {
    x_ += dx;
    y_ += dy;
  }
  bool belowImage() const { return y_ >= height_; }

 private:
  uint8_t* indices_;
  int64_t width_;
  int64_t height_;
  int64_t x_ = 0;
  int64_t y_ = 0;
};

}  // namespace

void decodeBmpRle(const uint8_t* data, std::size_t size, int bitsPerPixel, int width, int height,
                  uint8_t* indices) {
  if (bitsPerPixel != 4 && bitsPerPixel != 8) return;
  const bool four = bitsPerPixel == 4;
  RleCanvas canvas(indices, width, height);
  std::size_t pos = 0;
  while (pos + 2 <= size && !canvas.belowImage()) {
    const uint8_t count = data[pos];
    const uint8_t value = data[pos + 1];
    pos += 2;
    if (count != kEscape) {
      for (int i = 0; i < count; ++i) {
        canvas.put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    if (value == kEndOfLine) {
      canvas.endOfLine();
    } else if (value == kEndOfBitmap) {
      return;
    } else if (value == kDelta) {
      if (pos + 2 > size) return;
      canvas.move(data[pos], data[pos + 1]);
      pos += 2;
    } else {
      // Absolute run of value pixels, padded to an even number of bytes.
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      const std::size_t available = std::min(bytes, size - pos);
      for (int i = 0; i < value; ++i) {
        const std::size_t byte = four ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i);
        if (byte >= available) break;
        const uint8_t b = data[pos + byte];
        canvas.put(four ? static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
      }
      pos += std::min(bytes + (bytes & 1u), size - pos);
    }
  }
}

namespace {

// Encodes one row: runs of 3 or more equal indices (of 2 or more at the edge
// of a literal stretch) become encoded runs; the rest absolute runs of at
// least 3 pixels, shorter stretches encoded runs of their own.
void encodeRow(const uint8_t* row, int width, bool four, std::vector<uint8_t>* out) {
  auto packPair = [four](uint8_t a, uint8_t b) {
    return four ? static_cast<uint8_t>((a << 4) | b) : a;
  };
  auto runLength = [&](int start) {
    int n = 1;
    while (start + n < width && n < 255 && row[start + n] == row[start]) ++n;
    return n;
  };
  int x = 0;
  while (x < width) {
    const int run = runLength(x);
    if (run >= 3 || x + run == width) {
      out->push_back(static_cast<uint8_t>(run));
      out->push_back(packPair(row[x], row[x]));
      x += run;
      continue;
    }
    // Literal stretch up to the next run of 3 or the end, at most 255.
    int end = x;
    while (end < width && end - x < 255 && runLength(end) < 3) end += runLength(end);
    end = std::min(end, x + 255);
    const int n = end - x;
    if (n < 3) {
      for (int i = x; i < end; ++i) {
        out->push_back(1);
        out->push_back(packPair(row[i], 0));
      }
    } else {
      out->push_back(kEscape);
      out->push_back(static_cast<uint8_t>(n));
      std::size_t bytes = 0;
      for (int i = 0; i < n; i += four ? 2 : 1) {
        const uint8_t second = four && i + 1 < n ? row[x + i + 1] : 0;
        out->push_back(packPair(row[x + i], second));
        ++bytes;
      }
      if (bytes & 1u) out->push_back(0);
    }
    x = end;
  }
}

}  // namespace

std::vector<uint8_t> encodeBmpRle(const uint8_t* indices, int width, int height, int bitsPerPixel) {
  std::vector<uint8_t> out;
  const bool four = bitsPerPixel == 4;
  for (int y = 0; y < height; ++y) {
    encodeRow(indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, four, &out);
    if (y + 1 < height) {
      out.push_back(kEscape);
      out.push_back(kEndOfLine);
    }
  }
  out.push_back(kEscape);
  out.push_back(kEndOfBitmap);
  return out;
}

}  // namespace ridgel
