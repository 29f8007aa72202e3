// The image size a BMP file's header declares, read before the reader sees
// the file. Run-length files declare images far larger than their bytes; the
// fuzz targets skip those the reader would accept but that take megabytes of
// pixels to decode, since they slow the search without reaching new code
// (the reader's unit tests cover large images).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/capture/bmp_reader.h"

namespace ridgel::fuzz {

constexpr uint64_t kMaxFuzzedPixels = 512 * 512;

inline uint32_t peekU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Width x height as declared (either header form), 0 when the header is
// too short to declare one.
inline uint64_t declaredPixels(const uint8_t* data, std::size_t size) {
  if (size < 26) return 0;
  if (peekU32(data + 14) == 12) {
    return uint64_t(data[18] | data[19] << 8) * uint64_t(data[20] | data[21] << 8);
  }
  const int64_t width = int32_t(peekU32(data + 18));
  const int64_t height = int32_t(peekU32(data + 22));
  return uint64_t(std::llabs(width)) * uint64_t(std::llabs(height));
}

// True for files declaring an image the reader would decode but that is
// too large to be worth decoding on every execution.
inline bool declaresLargeImage(const uint8_t* data, std::size_t size) {
  const uint64_t pixels = declaredPixels(data, size);
  return pixels > kMaxFuzzedPixels && pixels <= kBmpMaxPixels;
}

}  // namespace ridgel::fuzz
