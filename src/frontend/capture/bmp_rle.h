// Run-length coding of BMP pixel data (RLE8 for 8-bit, RLE4 for 4-bit
// palette images), as the BMP format defines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ridgel {

// Decodes data into indices, width x height bytes, row 0 being the first row
// of the data (the bottom row of a BMP file). indices must be zeroed by the
// caller; pixels the data never sets stay 0. Every code is bounded by the
// data and by the image: pixels beyond the end of a row or below the last row
// are dropped, never written elsewhere. Decoding ends at the end-of-bitmap
// code or at the end of the data. bitsPerPixel other than 4 or 8 decodes
// nothing.
void decodeBmpRle(const uint8_t* data, std::size_t size, int bitsPerPixel, int width, int height,
                  uint8_t* indices);

// Encodes width x height indices (row 0 first, as they are stored) with
// encoded and absolute runs, an end-of-line code between rows and the
// end-of-bitmap code at the end. bitsPerPixel is 4 (indices below 16) or 8.
std::vector<uint8_t> encodeBmpRle(const uint8_t* indices, int width, int height, int bitsPerPixel);

}  // namespace ridgel
