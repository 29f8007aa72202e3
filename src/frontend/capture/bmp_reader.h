// Reads BMP image files (40-byte information header; 1, 2, 4 and 8-bit
// palettes, RLE4 and RLE8, 24 and 32 bits) into 8-bit grey or 24-bit colour
// pixels. Every header field is treated as untrusted.
#pragma once

#include <cstdint>
#include <istream>

namespace ridgel {

enum class BmpPixelMode { kGrey, kColour };

// Reader results.
enum BmpReadResult : int {
  kBmpReadOk = 0,
  kBmpBadPixelOffset = -1,  // also a file cut short before the pixels, failed RLE data
  kBmpNotBmp = -2,
  kBmpBadInfoHeader = -3,
  kBmpBadPalette = -4,
  kBmpBadPixelData = -5,
  kBmpUnsupported = -6,
  kBmpOutOfMemory = -7,
};

// Largest image the reader allocates, in pixels; larger ones give
// kBmpOutOfMemory without allocating.
constexpr uint64_t kBmpMaxPixels = uint64_t{1} << 24;

// Reads one BMP image from in. On success *pixels holds width x height grey
// bytes (or 3 x width x height red, green, blue bytes in colour mode), top
// row first, allocated with malloc for the caller to free; the resolutions
// are the file's pixels per metre divided by 39.37. On failure *pixels is
// null and nothing stays allocated.
//
// Run-length encoded files take their data from the image-size field (never
// used to size an allocation before the bytes are there); a compression
// value other than 0 on 1, 2, 24 or 32-bit files is read as run-length data
// that sets no pixel, so such an image comes out as palette entry 0.
int readBmp(std::istream& in, BmpPixelMode mode, unsigned char** pixels, int* width, int* height,
            float* xDpi, float* yDpi);

}  // namespace ridgel
