// Writes BMP image files: 1, 2, 4 and 8-bit palette images (4 and 8 bits
// optionally run-length encoded) and 24 and 32-bit images, bottom row first.
#pragma once

#include <ostream>
#include <vector>

#include "frontend/capture/bmp_format.h"

namespace ridgel {

// Writer results.
enum BmpWriteResult : int {
  kBmpWriteOk = 0,
  kBmpWriteHeaderFailed = -1,
  kBmpWriteStreamFailed = -2,
  kBmpWritePaletteFailed = -4,
  kBmpWritePixelsFailed = -5,  // also a size that does not fit the file's 32-bit fields
  kBmpWriteUnsupported = -6,
  kBmpWriteNoPalette = -7,
};

// Writes width x height pixels, top row first: 1 byte of grey per pixel when
// greySource, else 3 bytes red, green, blue. Palette depths need at least
// 2^bitsPerPixel palette entries; each pixel takes the first entry of its
// colour (entry 0 when none matches). Resolutions are in dots per inch.
int writeBmp(const unsigned char* pixels, int width, int height, int bitsPerPixel,
             const std::vector<BmpPaletteEntry>& palette, bool greySource, bool compress, float xDpi,
             float yDpi, std::ostream& out);

// Writes an 8-bit image with the grey palette (entry i = i, i, i, 0).
int writeGrayBmp(const unsigned char* pixels, int width, int height, bool compress, float xDpi,
                 float yDpi, std::ostream& out);

// The only raw-image file format saveRawImage writes: uncompressed 8-bit BMP.
constexpr int kRawImageFormatBmp = 501;

// Stores a grey image as an uncompressed 8-bit BMP file with no resolution.
// Returns 0; -208 for a format other than 501; -207 for a null file name or
// a file that cannot be opened; -5 for a width or height not above 0 or an
// image too large for a BMP file (no file is created then).
int saveRawImage(const unsigned char* pixels, int width, int height, const char* fileName, int format);

}  // namespace ridgel
