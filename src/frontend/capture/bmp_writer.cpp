// BMP writing: headers, palette, packed rows or run-length data.
#include "frontend/capture/bmp_writer.h"

#include <cstdint>
#include <fstream>
#include <new>
#include <unordered_map>

#include "frontend/capture/bmp_rle.h"

namespace ridgel {

namespace {

// Turns top-first grey or red, green, blue pixels into BMP bytes on a stream. writeBmp checks the
// depth, the palette size and the 32-bit size limits. It then builds the whole pixel area in
// memory, either as packed rows from packedRows or as indices from indicesBottomUp passed to
// encodeBmpRle. Only after that does it write the headers, palette and data, so a size or
// allocation failure writes nothing. PaletteIndex maps colours to entries for palette depths.
// writeGrayBmp and saveRawImage supply the 256-entry grey palette. Run-length output is allowed
// only at 4 and 8 bits.
bool acceptedDepth(int bits, bool compress) {
  switch (bits) {
    case 1: case 2: case 24: case 32: return !compress;
    case 4: case 8: return true;
  }
  return false;
}

// Converts dots per inch to pixels per metre, truncated toward zero. The int32_t step keeps a
// negative value in its two's-complement form in the unsigned field.
uint32_t pixelsPerMetre(float dpi) {
  return static_cast<uint32_t>(static_cast<int32_t>(dpi * kBmpPixelsPerMetrePerDpi));
}

// Maps each pixel to the first palette entry of its colour.
class PaletteIndex {
 public:
  PaletteIndex(const std::vector<BmpPaletteEntry>& palette, std::size_t entries) {
    // Entries are walked from last to first, so that for a repeated colour the lowest index is
    // stored last and wins. Entries with a channel above 255 can match no 8-bit pixel and are
    // skipped.
    for (std::size_t i = entries; i-- > 0;) {
      const BmpPaletteEntry& e = palette[i];
      if (e.red < 256 && e.green < 256 && e.blue < 256) {
        first_[pack(e.red, e.green, e.blue)] = static_cast<uint8_t>(i);
      }
    }
  }
  uint8_t operator()(unsigned r, unsigned g, unsigned b) const {
    const auto it = first_.find(pack(r, g, b));
    // A colour absent from the palette maps to entry 0.
    return it == first_.end() ? 0 : it->second;
  }

 private:
  // Packs three channels below 256 into a 24-bit key.
  static uint32_t pack(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
  std::unordered_map<uint32_t, uint8_t> first_;
};

struct SourcePixel {
  unsigned r, g, b;
};

SourcePixel sourcePixel(const unsigned char* pixels, std::size_t i, bool grey) {
  // A grey source has one byte per pixel, which is used for all three channels.
  if (grey) return {pixels[i], pixels[i], pixels[i]};
  return {pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
}

// Palette indices of the whole image, bottom row first.
std::vector<uint8_t> indicesBottomUp(const unsigned char* pixels, int width, int height, bool grey,
                                     const PaletteIndex& index) {
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<uint8_t> out(w * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Output row y takes source row height - 1 - y, because BMP rows are stored bottom first.
    const std::size_t src = static_cast<std::size_t>(height - 1 - y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const SourcePixel p = sourcePixel(pixels, src + x, grey);
      out[static_cast<std::size_t>(y) * w + x] = index(p.r, p.g, p.b);
    }
  }
  return out;
}

// Uncompressed rows, bottom row first, each padded to 4 bytes.
std::vector<uint8_t> packedRows(const unsigned char* pixels, int width, int height, int bits, bool grey,
                                const PaletteIndex* index) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t stride = static_cast<std::size_t>(bmpRowStride(w, static_cast<uint64_t>(bits)));
  // Zero-filled so that padding bytes are zero and sub-byte indices can be ORed into place.
  std::vector<uint8_t> out(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + static_cast<std::size_t>(y) * stride;
    const std::size_t src = static_cast<std::size_t>(height - 1 - y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const SourcePixel p = sourcePixel(pixels, src + x, grey);
      if (bits >= 24) {
        uint8_t* q = row + x * static_cast<std::size_t>(bits / 8);
        q[0] = static_cast<uint8_t>(p.b);
        q[1] = static_cast<uint8_t>(p.g);
        q[2] = static_cast<uint8_t>(p.r);
      } else {
        const std::size_t bit = x * static_cast<std::size_t>(bits);
        // Indices fill each byte from its most significant bits: at 4 bits, x = 1 is bit 4,
        // shifted by 8 - 4 - 4 = 0 into the low nibble of byte 0.
        row[bit / 8] |= static_cast<uint8_t>((*index)(p.r, p.g, p.b) << (8 - bits - bit % 8));
      }
    }
  }
  return out;
}

}  // namespace

int writeBmp(const unsigned char* pixels, int width, int height, int bitsPerPixel,
             const std::vector<BmpPaletteEntry>& palette, bool greySource, bool compress, float xDpi,
             float yDpi, std::ostream& out) {
  if (!acceptedDepth(bitsPerPixel, compress)) return kBmpWriteUnsupported;
  // Palette depths always write a full 2^bits palette, e.g. 256 entries at 8 bits; 24 and 32-bit
  // images write none.
  const std::size_t entries = bitsPerPixel <= 8 ? std::size_t{1} << bitsPerPixel : 0;
  if (palette.size() < entries) return kBmpWriteUnsupported;
  if (pixels == nullptr || width <= 0 || height <= 0) return kBmpWritePixelsFailed;
  const uint64_t stride = bmpRowStride(static_cast<uint64_t>(width), static_cast<uint64_t>(bitsPerPixel));
  const uint64_t headerBytes = kBmpHeadersSize + 4 * entries;
  // The uncompressed size must fit the 32-bit file-size field; this is checked even when
  // compressing.
  if (headerBytes + stride * static_cast<uint64_t>(height) > UINT32_MAX) return kBmpWritePixelsFailed;

  std::vector<uint8_t> data;
  try {
    if (entries > 0) {
      const PaletteIndex index(palette, entries);
      if (compress) {
        const std::vector<uint8_t> indices = indicesBottomUp(pixels, width, height, greySource, index);
        data = encodeBmpRle(indices.data(), width, height, bitsPerPixel);
      } else {
        data = packedRows(pixels, width, height, bitsPerPixel, greySource, &index);
      }
    } else {
      data = packedRows(pixels, width, height, bitsPerPixel, greySource, nullptr);
    }
  } catch (const std::bad_alloc&) {
    return kBmpWritePixelsFailed;
  }
  // Compressed output has a different size, so the limit is checked again against the real data.
  if (headerBytes + data.size() > UINT32_MAX) return kBmpWritePixelsFailed;

  const uint32_t dataOffset = static_cast<uint32_t>(headerBytes);
  writeLE(out, 0x4D42, 2);
  writeLE(out, dataOffset + static_cast<uint32_t>(data.size()), 4);
  writeLE(out, 0, 2);
  writeLE(out, 0, 2);
  writeLE(out, dataOffset, 4);
  writeLE(out, kBmpInfoHeaderSize, 4);
  writeLE(out, static_cast<uint32_t>(width), 4);
  writeLE(out, static_cast<uint32_t>(height), 4);
  writeLE(out, 1, 2);
  writeLE(out, static_cast<uint32_t>(bitsPerPixel), 2);
  // The compression code follows the depth: RLE8 at 8 bits and RLE4 at 4 bits, the only compressed
  // depths acceptedDepth lets through.
  writeLE(out, compress ? (bitsPerPixel == 8 ? kBmpCompressionRle8 : kBmpCompressionRle4) : kBmpCompressionNone, 4);
  writeLE(out, static_cast<uint32_t>(data.size()), 4);
  writeLE(out, pixelsPerMetre(xDpi), 4);
  writeLE(out, pixelsPerMetre(yDpi), 4);
  writeLE(out, static_cast<uint32_t>(entries), 4);
  writeLE(out, 0, 4);
  // The stream state is checked after the headers and again after the palette, so the result shows
  // which stage failed.
  if (!out) return kBmpWriteStreamFailed;
  for (std::size_t i = 0; i < entries; ++i) {
    const BmpPaletteEntry& e = palette[i];
    out.put(static_cast<char>(e.blue));
    out.put(static_cast<char>(e.green));
    out.put(static_cast<char>(e.red));
    out.put(static_cast<char>(e.reserved));
  }
  if (!out) return kBmpWritePaletteFailed;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return out ? kBmpWriteOk : kBmpWritePixelsFailed;
}

int writeGrayBmp(const unsigned char* pixels, int width, int height, bool compress, float xDpi,
                 float yDpi, std::ostream& out) {
  std::vector<BmpPaletteEntry> grey;
  try {
    grey.resize(256);
  } catch (const std::bad_alloc&) {
    return kBmpWriteNoPalette;
  }
  // Entry i is grey level i, so in PaletteIndex a grey pixel's value maps to the index equal to
  // it.
  for (uint16_t i = 0; i < 256; ++i) grey[i] = {i, i, i, 0};
  return writeBmp(pixels, width, height, 8, grey, true, compress, xDpi, yDpi, out);
}

int saveRawImage(const unsigned char* pixels, int width, int height, const char* fileName, int format) {
  if (format != kRawImageFormatBmp) return -208;
  if (fileName == nullptr) return -207;
  if (width <= 0 || height <= 0) return -5;
  // The file size is checked here, before the file is opened, so an oversized image creates no
  // file.
  const uint64_t bytes = kBmpHeadersSize + 4 * 256 +
                         bmpRowStride(static_cast<uint64_t>(width), 8) * static_cast<uint64_t>(height);
  if (bytes > UINT32_MAX) return -5;
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (!file) return -207;
  writeGrayBmp(pixels, width, height, false, 0.0f, 0.0f, file);
  return 0;
}

}  // namespace ridgel
