// Shared pieces of the BMP reader and writer: the header layout, the palette
// entry and little-endian stream helpers.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace ridgel {

// A palette entry as the reader and the writer hold it in memory.
struct BmpPaletteEntry {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  uint16_t reserved = 0;
};

constexpr uint32_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;  // 54
constexpr uint32_t kBmpCompressionNone = 0;
constexpr uint32_t kBmpCompressionRle8 = 1;
constexpr uint32_t kBmpCompressionRle4 = 2;
// Pixels per metre in one dot per inch.
constexpr double kBmpPixelsPerMetrePerDpi = 39.37;

// Bytes of one stored row of width pixels at bitsPerPixel, padded to 4;
// 64-bit so that no header value can overflow it.
inline uint64_t bmpRowStride(uint64_t width, uint64_t bitsPerPixel) {
  const uint64_t bytes = (width * bitsPerPixel + 7) / 8;
  return (bytes + 3) / 4 * 4;
}

// Little-endian reads; false when the stream fails.
inline bool readLE(std::istream& in, uint32_t* value, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    v |= static_cast<uint32_t>(static_cast<uint8_t>(c)) << (8 * i);
  }
  *value = v;
  return true;
}

inline void writeLE(std::ostream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace ridgel
