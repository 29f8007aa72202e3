// BMP reading: headers, palette, uncompressed rows and run-length data.
#include "frontend/capture/bmp_reader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "frontend/capture/bmp_format.h"
#include "frontend/capture/bmp_rle.h"

namespace ridgel {

namespace {

// Decodes a BMP stream into freshly allocated grey or red, green, blue pixels, top row first.
// readBmp clears the output pointer, calls readPixels and frees the buffer on any failure.
// readPixels runs readHeaders, then readPalette, skips to the data offset, checks the pixel cap,
// and hands a PixelSink to readUncompressed or readRunLength. The stream is consumed strictly in
// file order: headers, palette, gap, pixels. BmpHeader holds the checked header fields, with
// height made positive and its sign kept in topDown.
struct BmpHeader {
  uint32_t dataOffset = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPixelsPerMetre = 0;
  int32_t yPixelsPerMetre = 0;
  int64_t colourCount = 0;
};

bool supportedDepth(uint32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Reads the 14-byte file header and the 40-byte information header field by field. Short reads or
// a malformed structure give kBmpNotBmp or kBmpBadInfoHeader; legal but unhandled values give
// kBmpUnsupported.
int readHeaders(std::istream& in, BmpHeader* h) {
  uint32_t type = 0, fileSize = 0, reserved1 = 0, reserved2 = 0;
  // 0x4D42 is the two bytes 'B','M' read little-endian; any other signature or a short read means
  // the stream is not a BMP.
  if (!readLE(in, &type, 2) || type != 0x4D42 || !readLE(in, &fileSize, 4) ||
      !readLE(in, &reserved1, 2) || !readLE(in, &reserved2, 2) || !readLE(in, &h->dataOffset, 4)) {
    return kBmpNotBmp;
  }
  uint32_t headerSize = 0, width = 0, height = 0, planes = 0, bits = 0, xppm = 0, yppm = 0,
           colours = 0, important = 0;
  if (!readLE(in, &headerSize, 4) || headerSize != kBmpInfoHeaderSize || !readLE(in, &width, 4) ||
      !readLE(in, &height, 4) || !readLE(in, &planes, 2) || !readLE(in, &bits, 2) ||
      !readLE(in, &h->compression, 4) || !readLE(in, &h->imageSize, 4) || !readLE(in, &xppm, 4) ||
      !readLE(in, &yppm, 4) || !readLE(in, &colours, 4) || !readLE(in, &important, 4)) {
    return kBmpBadInfoHeader;
  }
  h->width = static_cast<int32_t>(width);
  h->height = static_cast<int32_t>(height);
  // INT32_MIN cannot be negated in int32_t, so it is refused before the sign flip below.
  if (h->height == INT32_MIN) return kBmpBadInfoHeader;
  // A negative height marks rows stored top row first; -10 becomes height 10 with topDown set.
  if (h->height < 0) {
    h->topDown = true;
    h->height = -h->height;
  }
  const int32_t colourCount = static_cast<int32_t>(colours);
  // After the casts, widths and counts above INT32_MAX read as negative, so they are refused here
  // along with zeros.
  if (h->width <= 0 || h->height <= 0 || planes == 0 || bits == 0 || colourCount < 0 ||
      static_cast<int32_t>(important) < 0) {
    return kBmpBadInfoHeader;
  }
  if (reserved1 != 0 || reserved2 != 0 || planes != 1 || !supportedDepth(bits)) return kBmpUnsupported;
  h->bitsPerPixel = bits;
  h->colourCount = colourCount;
  // With no colour count, palette images take it from the gap between the headers and the pixel
  // data, at four bytes per entry: a data offset of 1078 gives (1078 - 54) / 4 = 256 entries.
  if (bits <= 8 && colourCount == 0) {
    if (h->dataOffset <= kBmpHeadersSize) return kBmpBadPalette;
    h->colourCount = (static_cast<int64_t>(h->dataOffset) - kBmpHeadersSize) / 4;
  }
  h->xPixelsPerMetre = static_cast<int32_t>(xppm);
  h->yPixelsPerMetre = static_cast<int32_t>(yppm);
  return kBmpReadOk;
}

// Reads colourCount entries one by one and keeps the first 256 (no index
// of a palette image can reach further).
int readPalette(std::istream& in, int64_t colourCount, std::vector<BmpPaletteEntry>* palette) {
  // Every entry is consumed, even those not kept, so the stream ends just past the palette; the
  // skip computed in readPixels relies on this.
  for (int64_t i = 0; i < colourCount; ++i) {
    uint32_t bgrx = 0;
    if (!readLE(in, &bgrx, 4)) return kBmpBadPalette;
    if (i < 256) {
      BmpPaletteEntry e;
      e.blue = bgrx & 0xFF;
      e.green = (bgrx >> 8) & 0xFF;
      e.red = (bgrx >> 16) & 0xFF;
      e.reserved = bgrx >> 24;
      palette->push_back(e);
    }
  }
  return kBmpReadOk;
}

// Bytes left in a seekable stream; -1 when it cannot tell.
int64_t remainingBytes(std::istream& in) {
  // The original position is restored on every path so the caller keeps reading where it was;
  // after a failed seek the error state is cleared first.
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end == std::streampos(-1) || !in) {
    in.clear();
    in.seekg(here);
    return -1;
  }
  return static_cast<int64_t>(end - here);
}

// Turns palette indices and colours into output pixels.
class PixelSink {
 public:
  PixelSink(unsigned char* out, BmpPixelMode mode, const std::vector<BmpPaletteEntry>& palette,
            int64_t colourCount)
      : out_(out), mode_(mode), palette_(palette), colourCount_(colourCount) {}

  void putRgb(std::size_t pixel, unsigned r, unsigned g, unsigned b) {
    // Grey is the plain average of the three channels, e.g. (30 + 60 + 90) / 3 = 60.
    if (mode_ == BmpPixelMode::kGrey) {
      out_[pixel] = static_cast<unsigned char>((r + g + b) / 3);
    } else {
      out_[3 * pixel] = static_cast<unsigned char>(r);
      out_[3 * pixel + 1] = static_cast<unsigned char>(g);
      out_[3 * pixel + 2] = static_cast<unsigned char>(b);
    }
  }
  // An index beyond the palette stands for the grey value equal to it.
  void putIndex(std::size_t pixel, unsigned index) {
    // The lookup is bounded by both the header's colour count and the entries actually kept (at
    // most 256), so a count above 256 never indexes past the vector.
    if (index < colourCount_ && index < palette_.size()) {
      const BmpPaletteEntry& e = palette_[index];
      putRgb(pixel, e.red, e.green, e.blue);
    } else {
      putRgb(pixel, index, index, index);
    }
  }

 private:
  unsigned char* out_;
  BmpPixelMode mode_;
  const std::vector<BmpPaletteEntry>& palette_;
  int64_t colourCount_;
};

// True when a seekable stream holds fewer bytes than the rows need (the
// last row's padding may be missing).
bool rowsCutShort(std::istream& in, const BmpHeader& h) {
  const uint64_t width = static_cast<uint64_t>(h.width);
  const uint64_t stride = bmpRowStride(width, h.bitsPerPixel);
  // Only the last row may lack its padding, so the need is full strides for height - 1 rows plus
  // the used bytes of the last: width 3 at 8 bits gives stride 4 and used 3, so 10 rows need 4 * 9
  // + 3 = 39 bytes.
  const uint64_t used = (width * h.bitsPerPixel + 7) / 8;
  // An unseekable stream gives -1 and the check passes; short data is then caught row by row.
  const int64_t remaining = remainingBytes(in);
  return remaining >= 0 &&
         static_cast<uint64_t>(remaining) < stride * (static_cast<uint64_t>(h.height) - 1) + used;
}

int readUncompressed(std::istream& in, const BmpHeader& h, PixelSink& sink) {
  const uint64_t width = static_cast<uint64_t>(h.width);
  const uint64_t stride = bmpRowStride(width, h.bitsPerPixel);
  const uint64_t used = (width * h.bitsPerPixel + 7) / 8;
  std::vector<uint8_t> row(stride);
  const unsigned bits = h.bitsPerPixel;
  for (int32_t r = 0; r < h.height; ++r) {
    in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(used));
    if (static_cast<uint64_t>(in.gcount()) != used) return kBmpBadPixelData;
    in.ignore(static_cast<std::streamsize>(stride - used));
    // Bottom-up files fill the output from its last row upward; with height 4, stored row 0 goes
    // to output row 3.
    const uint64_t outRow = h.topDown ? static_cast<uint64_t>(r) : static_cast<uint64_t>(h.height - 1 - r);
    const std::size_t base = outRow * width;
    for (uint64_t x = 0; x < width; ++x) {
      if (bits == 24 || bits == 32) {
        const uint8_t* p = row.data() + x * (bits / 8);
        sink.putRgb(base + x, p[2], p[1], p[0]);
      } else {
        // Sub-byte pixels are packed from the most significant bits: at 2 bits, x = 5 is bit 10,
        // so it is in byte 1 with shift 8 - 2 - 2 = 4 and mask 3.
        const uint64_t bit = x * bits;
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
        sink.putIndex(base + x, (row[bit / 8] >> shift) & ((1u << bits) - 1));
      }
    }
  }
  return kBmpReadOk;
}

// Run-length data: the image-size field says how many bytes follow; they
// are read in chunks so that the field never sizes an allocation by itself.
int readRunLength(std::istream& in, const BmpHeader& h, PixelSink& sink) {
  // The vector grows at most 64 KiB ahead of the bytes actually read, so a huge image-size field
  // fails at the first short read instead of sizing one large allocation.
  std::vector<uint8_t> data;
  constexpr std::size_t kChunk = 1 << 16;
  while (data.size() < h.imageSize) {
    const std::size_t want = std::min<std::size_t>(kChunk, h.imageSize - data.size());
    const std::size_t have = data.size();
    data.resize(have + want);
    in.read(reinterpret_cast<char*>(data.data() + have), static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in.gcount()) != want) return kBmpBadPixelOffset;
  }
  const std::size_t width = static_cast<std::size_t>(h.width);
  const std::size_t height = static_cast<std::size_t>(h.height);
  std::vector<uint8_t> indices(width * height, 0);
  decodeBmpRle(data.data(), data.size(), static_cast<int>(h.bitsPerPixel), h.width, h.height,
               indices.data());
  const uint64_t maxIndex = h.bitsPerPixel >= 32 ? UINT32_MAX : (uint64_t{1} << h.bitsPerPixel) - 1;
  for (std::size_t r = 0; r < height; ++r) {
    // The decoder's row 0 is the file's bottom row, so rows are flipped here to give top-first
    // output.
    const uint8_t* decoded = indices.data() + (height - 1 - r) * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (decoded[x] > maxIndex) return kBmpBadPixelData;
      sink.putIndex(r * width + x, decoded[x]);
    }
  }
  return kBmpReadOk;
}

int readPixels(std::istream& in, BmpPixelMode mode, unsigned char** pixels, int* width, int* height,
               float* xDpi, float* yDpi) {
  BmpHeader h;
  int rc = readHeaders(in, &h);
  if (rc != kBmpReadOk) return rc;
  *xDpi = static_cast<float>(h.xPixelsPerMetre / kBmpPixelsPerMetrePerDpi);
  *yDpi = static_cast<float>(h.yPixelsPerMetre / kBmpPixelsPerMetrePerDpi);

  std::vector<BmpPaletteEntry> palette;
  rc = readPalette(in, h.colourCount, &palette);
  if (rc != kBmpReadOk) return rc;
  // This is the gap between the end of the palette and the pixel data. An offset pointing inside
  // the headers or the palette makes it negative, and it is refused.
  const int64_t skip = static_cast<int64_t>(h.dataOffset) - 4 * h.colourCount - kBmpHeadersSize;
  if (skip < 0) return kBmpBadPixelOffset;
  in.ignore(static_cast<std::streamsize>(skip));
  // gcount reports how many bytes ignore skipped, so a file that ends before the data offset fails
  // here.
  if (in.gcount() != skip) return kBmpBadPixelOffset;

  *width = h.width;
  *height = h.height;
  const uint64_t count = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
  // The cap is checked before any allocation sized by the header, so a huge width x height gives
  // kBmpOutOfMemory without an allocation attempt.
  if (count > kBmpMaxPixels) return kBmpOutOfMemory;
  // Only uncompressed data has a size known from the header, so a seekable file that is too short
  // fails before the buffer is allocated.
  if (h.compression == kBmpCompressionNone && rowsCutShort(in, h)) return kBmpBadPixelData;
  const std::size_t bytes = static_cast<std::size_t>(count) * (mode == BmpPixelMode::kGrey ? 1 : 3);
  *pixels = static_cast<unsigned char*>(std::malloc(bytes));
  if (*pixels == nullptr) return kBmpOutOfMemory;

  PixelSink sink(*pixels, mode, palette, h.colourCount);
  if (h.compression == kBmpCompressionNone) return readUncompressed(in, h, sink);
  try {
    rc = readRunLength(in, h, sink);
  } catch (const std::bad_alloc&) {
    rc = kBmpBadPixelOffset;
  }
  if (rc != kBmpReadOk) {
    std::fprintf(stderr, "erro: %d\n", rc);
    return kBmpBadPixelData;
  }
  return kBmpReadOk;
}

}  // namespace

// *pixels is set to null first, so the cleanup below frees only a buffer allocated during this
// call. Any bad_alloc escaping readPixels becomes kBmpOutOfMemory.
int readBmp(std::istream& in, BmpPixelMode mode, unsigned char** pixels, int* width, int* height,
            float* xDpi, float* yDpi) {
  *pixels = nullptr;
  int rc;
  try {
    rc = readPixels(in, mode, pixels, width, height, xDpi, yDpi);
  } catch (const std::bad_alloc&) {
    rc = kBmpOutOfMemory;
  }
  if (rc != kBmpReadOk) {
    std::free(*pixels);
    *pixels = nullptr;
  }
  return rc;
}

}  // namespace ridgel
