// Builders of BMP file bytes for the capture tests: hand-laid headers with
// any field value, and files written by the library's writer.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/capture/bmp_writer.h"

namespace ridgel::test {

struct BmpFields {
  uint16_t type = 0x4D42;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  int64_t dataOffset = -1;  // -1: right after the palette
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bitsPerPixel = 8;
  uint32_t compression = 0;
  int64_t imageSize = -1;  // -1: the size of the data
  int32_t xPixelsPerMetre = 0;
  int32_t yPixelsPerMetre = 0;
  int32_t coloursUsed = 0;
  int32_t coloursImportant = 0;
  int paletteEntries = 0;  // identity grey entries written (i, i, i, 0)
};

inline void putLE(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The file: headers, an identity grey palette, then data as given.
inline std::string layBmp(const BmpFields& f, const std::vector<uint8_t>& data) {
  const uint32_t offset = f.dataOffset >= 0 ? static_cast<uint32_t>(f.dataOffset)
                                            : 54u + 4u * static_cast<uint32_t>(f.paletteEntries);
  std::string s;
  putLE(&s, f.type, 2);
  putLE(&s, 0, 4);
  putLE(&s, f.reserved1, 2);
  putLE(&s, f.reserved2, 2);
  putLE(&s, offset, 4);
  putLE(&s, f.headerSize, 4);
  putLE(&s, static_cast<uint32_t>(f.width), 4);
  putLE(&s, static_cast<uint32_t>(f.height), 4);
  putLE(&s, f.planes, 2);
  putLE(&s, f.bitsPerPixel, 2);
  putLE(&s, f.compression, 4);
  putLE(&s, f.imageSize >= 0 ? static_cast<uint32_t>(f.imageSize) : static_cast<uint32_t>(data.size()), 4);
  putLE(&s, static_cast<uint32_t>(f.xPixelsPerMetre), 4);
  putLE(&s, static_cast<uint32_t>(f.yPixelsPerMetre), 4);
  putLE(&s, static_cast<uint32_t>(f.coloursUsed), 4);
  putLE(&s, static_cast<uint32_t>(f.coloursImportant), 4);
  for (int i = 0; i < f.paletteEntries; ++i) putLE(&s, static_cast<uint32_t>(i) * 0x010101u, 4);
  s.append(data.begin(), data.end());
  return s;
}

// A grey image written by writeGrayBmp.
inline std::string greyBmp(const std::vector<uint8_t>& pixels, int width, int height,
                           bool compress = false, float dpi = 0.0f) {
  std::ostringstream out;
  writeGrayBmp(pixels.data(), width, height, compress, dpi, dpi, out);
  return out.str();
}

// A deterministic grey test pattern of width x height.
inline std::vector<uint8_t> greyPattern(int width, int height, int levels = 256) {
  std::vector<uint8_t> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Runs of equal values and stretches of distinct ones, for the RLE paths.
    const std::size_t v = (i / 7) % 3 == 0 ? i / 7 : i * 31 + 7;
    p[i] = static_cast<uint8_t>(v % static_cast<std::size_t>(levels));
  }
  return p;
}

}  // namespace ridgel::test
