// PGM and BMP decoding with bounded reads, PGM and BMP encoding, whole-file reading.
// BMP fields are little-endian and read byte by byte.
#include "common/grey_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>

#include "common/file_writer.h"

namespace ridgel::tools {

namespace {

bool fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

// The system's text for an errno value: "No such file or directory".
std::string systemErrorText(int code) { return std::generic_category().message(code); }

// A cursor over a byte range that refuses to read past its end.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool seek(std::size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }
  bool readU16LE(std::uint32_t* v) {
    if (size_ - pos_ < 2) return false;
    *v = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8);
    pos_ += 2;
    return true;
  }
  bool readU32LE(std::uint32_t* v) {
    if (size_ - pos_ < 4) return false;
    *v = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
         (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
         (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  bool readI32LE(std::int32_t* v) {
    std::uint32_t u = 0;
    if (!readU32LE(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
  }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool isPgmSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// What the first bytes of a file say of its header: read whole, cut short
// by the end of the bytes at hand (which, for a whole file, is a fault of
// the file), or refused for what it holds.
enum class HeaderRead { kRead, kCutShort, kRefused };

// A header field's value, saturated far above any limit, and its digits as
// written (the first few), for the messages.
struct PgmField {
  std::uint64_t value = 0;
  std::string digits;
};

// Reads one decimal header field of a PGM, skipping white space and
// comments. Unless the bytes are the whole file, a field that reaches
// their end may go on beyond it: cut short.
HeaderRead readPgmField(const std::uint8_t* data, std::size_t size, bool whole, std::size_t* pos, PgmField* field) {
  constexpr std::uint64_t kSaturated = 1000000000000ull;
  constexpr std::size_t kDigitsShown = 20;
  std::size_t p = *pos;
  for (;;) {
    while (p < size && isPgmSpace(data[p])) ++p;
    if (p < size && data[p] == '#') {
      while (p < size && data[p] != '\n' && data[p] != '\r') ++p;
      continue;
    }
    break;
  }
  if (p >= size) return HeaderRead::kCutShort;
  if (data[p] < '0' || data[p] > '9') return HeaderRead::kRefused;
  *field = PgmField();
  while (p < size && data[p] >= '0' && data[p] <= '9') {
    field->value = std::min(field->value * 10 + static_cast<std::uint64_t>(data[p] - '0'), kSaturated);
    if (field->digits.size() < kDigitsShown) field->digits += static_cast<char>(data[p]);
    else if (field->digits.size() == kDigitsShown) field->digits += "...";
    ++p;
  }
  if (p >= size && !whole) return HeaderRead::kCutShort;
  *pos = p;
  return HeaderRead::kRead;
}

// "256 MiB", "1 MiB" or "1000 bytes".
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1u << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Refuses an image without pixels or with a side above kMaxImageSide;
// `shown` is its size as the file gives it ("30000x30000").
bool checkSize(std::uint64_t w, std::uint64_t h, const std::string& shown, std::string* error) {
  if (w == 0 || h == 0) return fail(error, "image has no pixels");
  if (w > static_cast<std::uint64_t>(kMaxImageSide) || h > static_cast<std::uint64_t>(kMaxImageSide)) {
    return fail(error, "image of " + shown + " pixels: larger than the tool accepts (" +
                           std::to_string(kMaxImageSide) + " pixels a side at most)");
  }
  return true;
}

struct PgmHeader {
  int width = 0;
  int height = 0;
  std::uint32_t maxval = 0;
  std::size_t pixelStart = 0;
};

// Reads a PGM header from the first `size` bytes of a file, all of it
// when `whole`. The error is set in every case but kRead.
HeaderRead readPgmHeader(const std::uint8_t* data, std::size_t size, bool whole, PgmHeader* out,
                         std::string* error) {
  if (size < 2 || data[0] != 'P' || data[1] != '5') {
    fail(error, "not a binary PGM (P5)");
    return size < 2 && !whole ? HeaderRead::kCutShort : HeaderRead::kRefused;
  }
  std::size_t pos = 2;
  PgmField w, h, maxval;
  for (PgmField* field : {&w, &h, &maxval}) {
    const HeaderRead read = readPgmField(data, size, whole, &pos, field);
    if (read != HeaderRead::kRead) {
      fail(error, "PGM header truncated or malformed");
      return whole ? HeaderRead::kRefused : read;
    }
  }
  if (!checkSize(w.value, h.value, w.digits + "x" + h.digits, error)) return HeaderRead::kRefused;
  if (maxval.value == 0 || maxval.value > 255) {
    fail(error, "PGM maxval must be 1..255 (8-bit only)");
    return HeaderRead::kRefused;
  }
  // Exactly one white-space byte ends the header.
  if (pos >= size || !isPgmSpace(data[pos])) {
    fail(error, "PGM header not followed by white space");
    return pos >= size && !whole ? HeaderRead::kCutShort : HeaderRead::kRefused;
  }
  out->width = static_cast<int>(w.value);
  out->height = static_cast<int>(h.value);
  out->maxval = static_cast<std::uint32_t>(maxval.value);
  out->pixelStart = pos + 1;
  return HeaderRead::kRead;
}

constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::uint32_t kBmpMinInfoHeaderBytes = 40;

struct BmpHeader {
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  std::uint32_t paletteEntries = 0;
  int width = 0;
  int height = 0;  // rows, also of a top-down file
  bool topDown = false;
};

// Reads the file and info headers of an 8-bit BMP from the first `size`
// bytes of a file, all of it when `whole`. The error is set in every case
// but kRead.
HeaderRead readBmpHeader(const std::uint8_t* data, std::size_t size, bool whole, BmpHeader* out,
                         std::string* error) {
  const HeaderRead cut = whole ? HeaderRead::kRefused : HeaderRead::kCutShort;
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    fail(error, "not a BMP file");
    return size < 2 ? cut : HeaderRead::kRefused;
  }
  ByteReader r(data, size);
  std::uint32_t planes = 0, bitCount = 0, compression = 0, colorsUsed = 0, ignored = 0;
  std::int32_t width = 0, height = 0;
  if (!r.seek(10) || !r.readU32LE(&out->pixelOffset) || !r.readU32LE(&out->infoSize)) {
    fail(error, "BMP header truncated");
    return cut;
  }
  if (out->infoSize < kBmpMinInfoHeaderBytes) {
    fail(error, "BMP info header too small");
    return HeaderRead::kRefused;
  }
  if (!r.readI32LE(&width) || !r.readI32LE(&height) || !r.readU16LE(&planes) || !r.readU16LE(&bitCount) ||
      !r.readU32LE(&compression) || !r.readU32LE(&ignored) || !r.readU32LE(&ignored) ||
      !r.readU32LE(&ignored) || !r.readU32LE(&colorsUsed)) {
    fail(error, "BMP info header truncated");
    return cut;
  }
  if (planes != 1) {
    fail(error, "BMP planes must be 1");
    return HeaderRead::kRefused;
  }
  if (bitCount != 8) {
    fail(error, "only 8-bit palette BMP files are read");
    return HeaderRead::kRefused;
  }
  if (compression != 0) {
    fail(error, "compressed BMP files are not read");
    return HeaderRead::kRefused;
  }
  // A negative height means the top row comes first; a negative width means nothing.
  if (width < 0) {
    fail(error, "invalid BMP width " + std::to_string(width));
    return HeaderRead::kRefused;
  }
  out->topDown = height < 0;
  const std::int64_t h = out->topDown ? -static_cast<std::int64_t>(height) : height;
  if (!checkSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(h),
                 std::to_string(width) + "x" + std::to_string(h), error)) {
    return HeaderRead::kRefused;
  }
  out->paletteEntries = colorsUsed == 0 ? 256u : colorsUsed;
  if (out->paletteEntries > 256) {
    fail(error, "BMP palette larger than 256 entries");
    return HeaderRead::kRefused;
  }
  out->width = width;
  out->height = static_cast<int>(h);
  return HeaderRead::kRead;
}

}  // namespace

bool decodePgm(const std::uint8_t* data, std::size_t size, GreyImage* out, std::string* error) {
  PgmHeader header;
  if (readPgmHeader(data, size, true, &header, error) != HeaderRead::kRead) return false;
  const std::size_t count = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
  if (size - header.pixelStart < count) return fail(error, "PGM pixel data truncated");
  GreyImage img(header.width, header.height);
  const std::uint32_t maxval = header.maxval;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t v = data[header.pixelStart + i];
    img.pixels[i] = static_cast<std::uint8_t>(v >= maxval ? 255u : v * 255u / maxval);
  }
  *out = std::move(img);
  return true;
}

bool decodeBmp(const std::uint8_t* data, std::size_t size, GreyImage* out, std::string* error) {
  BmpHeader header;
  if (readBmpHeader(data, size, true, &header, error) != HeaderRead::kRead) return false;
  const std::int64_t width = header.width;
  const std::int64_t h = header.height;

  // Palette: blue, green, red, reserved per entry, right after the info header.
  const std::uint64_t paletteStart = kBmpFileHeaderBytes + static_cast<std::uint64_t>(header.infoSize);
  if (paletteStart + 4ull * header.paletteEntries > size) return fail(error, "BMP palette truncated");
  std::uint8_t grey[256] = {};
  for (std::uint32_t i = 0; i < header.paletteEntries; ++i) {
    const std::uint8_t* e = data + paletteStart + 4ull * i;
    grey[i] = static_cast<std::uint8_t>((29u * e[0] + 150u * e[1] + 77u * e[2] + 128u) >> 8);
  }

  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 3u) & ~static_cast<std::uint64_t>(3u);
  const std::uint64_t need = static_cast<std::uint64_t>(header.pixelOffset) +
                             stride * static_cast<std::uint64_t>(h - 1) + static_cast<std::uint64_t>(width);
  if (header.pixelOffset < kBmpFileHeaderBytes + kBmpMinInfoHeaderBytes || need > size) {
    return fail(error, "BMP pixel data truncated or misplaced");
  }
  GreyImage img(header.width, header.height);
  for (std::int64_t y = 0; y < h; ++y) {
    const std::int64_t fileRow = header.topDown ? y : h - 1 - y;
    const std::uint8_t* row = data + header.pixelOffset + stride * static_cast<std::uint64_t>(fileRow);
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint8_t index = row[x];
      // An index beyond the palette reads as black.
      img.at(static_cast<int>(x), static_cast<int>(y)) = index < header.paletteEntries ? grey[index] : 0;
    }
  }
  *out = std::move(img);
  return true;
}

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Largest image header read: a PGM's header with its comments (which a
// file of zeros after "P5\n#" would never end), a BMP's file and info
// headers (54 bytes; its palette is read with its pixels).
constexpr std::size_t kMaxImageHeaderBytes = 4096;

// Reads on until `bytes` holds `limit` bytes or the file ends, first
// reserving room for what a regular file holds (never more than limit).
// False with errno set when a read fails.
bool readUpTo(std::FILE* f, std::size_t limit, std::vector<std::uint8_t>* bytes) {
  constexpr std::size_t kChunkBytes = 64u << 10;
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes->reserve(std::min(limit, static_cast<std::size_t>(std::min<std::uint64_t>(
                                       static_cast<std::uint64_t>(st.st_size), SIZE_MAX))));
  }
  while (bytes->size() < limit) {
    const std::size_t have = bytes->size();
    const std::size_t want = std::min(kChunkBytes, limit - have);
    bytes->resize(have + want);
    const std::size_t n = std::fread(bytes->data() + have, 1, want, f);
    bytes->resize(have + n);
    if (n < want) return std::ferror(f) == 0;
  }
  return true;
}

bool openFile(const std::string& path, FilePtr* f, std::string* error) {
  f->reset(std::fopen(path.c_str(), "rb"));
  return *f != nullptr || fail(error, "cannot open " + path + ": " + systemErrorText(errno));
}

bool readFailed(const std::string& path, std::string* error) {
  return fail(error, "cannot read " + path + ": " + systemErrorText(errno));
}

// Reads the rest of a file of at most maxBytes after what `bytes` holds.
bool readRestBounded(const std::string& path, std::FILE* f, std::size_t maxBytes, std::vector<std::uint8_t>* bytes,
                     std::string* error) {
  // One byte more than allowed tells a file of maxBytes from a larger one.
  if (!readUpTo(f, maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes, bytes)) return readFailed(path, error);
  if (bytes->size() > maxBytes) {
    return fail(error, path + " is larger than the tool accepts (" + sizeText(maxBytes) + " at most)");
  }
  return true;
}

// The bytes from the start of an image file to the end of its pixels, from
// its header in `first` (the file's first bytes, all of them when
// `whole`); false with the reason when the header rules the file out.
// A BMP's pixels may start well past its palette: the bytes between them,
// [*gapStart, *gapEnd), are no part of the image (both 0 when there are none).
bool imageExtent(const std::vector<std::uint8_t>& first, bool whole, std::uint64_t* extent, std::uint64_t* gapStart,
                 std::uint64_t* gapEnd, std::string* why) {
  *gapStart = *gapEnd = 0;
  const std::string notWithin = " (the header does not end within the first " + sizeText(kMaxImageHeaderBytes) + ")";
  if (first[0] == 'P') {
    PgmHeader header;
    const HeaderRead read = readPgmHeader(first.data(), first.size(), whole, &header, why);
    if (read == HeaderRead::kCutShort) *why += notWithin;
    if (read != HeaderRead::kRead) return false;
    *extent = header.pixelStart + static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    return true;
  }
  BmpHeader header;
  const HeaderRead read = readBmpHeader(first.data(), first.size(), whole, &header, why);
  if (read == HeaderRead::kCutShort) *why += notWithin;
  if (read != HeaderRead::kRead) return false;
  const std::uint64_t width = static_cast<std::uint64_t>(header.width);
  const std::uint64_t stride = (width + 3u) & ~static_cast<std::uint64_t>(3u);
  const std::uint64_t pixelsEnd =
      header.pixelOffset + stride * static_cast<std::uint64_t>(header.height - 1) + width;
  const std::uint64_t paletteEnd =
      kBmpFileHeaderBytes + static_cast<std::uint64_t>(header.infoSize) + 4ull * header.paletteEntries;
  *extent = std::max(pixelsEnd, paletteEnd);
  if (*extent > kMaxImageFileBytes) {
    return fail(why, "BMP header places its palette or pixels beyond the first " + sizeText(kMaxImageFileBytes) +
                         " of the file, which is all the tool reads");
  }
  if (header.pixelOffset > paletteEnd) {
    *gapStart = paletteEnd;
    *gapEnd = header.pixelOffset;
  }
  return true;
}

// Moves on `skip` bytes in a file, by seeking or, where it cannot seek (a
// pipe), by reading them into a small buffer. False with errno set when a
// read fails; the end of the file is no failure (the pixels are then missing).
bool skipBytes(std::FILE* f, std::uint64_t skip) {
  if (skip <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
      ::fseeko(f, static_cast<off_t>(skip), SEEK_CUR) == 0) {
    return true;
  }
  std::uint8_t scratch[64u << 10];
  while (skip > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(skip, sizeof scratch));
    const std::size_t n = std::fread(scratch, 1, want, f);
    if (n < want) return std::ferror(f) == 0;
    skip -= n;
  }
  return true;
}

// Leaves out a BMP's bytes [gapStart, gapEnd) while reading it: `bytes`
// holds the file's first bytes, which were read from its start. The header
// kept then places the pixels right after the palette.
bool leaveOutGap(std::FILE* f, std::uint64_t gapStart, std::uint64_t gapEnd, std::vector<std::uint8_t>* bytes) {
  const std::uint64_t readSoFar = bytes->size();
  if (readSoFar >= gapEnd) {
    bytes->erase(bytes->begin() + static_cast<std::ptrdiff_t>(gapStart),
                 bytes->begin() + static_cast<std::ptrdiff_t>(gapEnd));
  } else {
    if (readSoFar > gapStart) bytes->resize(static_cast<std::size_t>(gapStart));
    if (readSoFar < gapStart && !readUpTo(f, static_cast<std::size_t>(gapStart), bytes)) return false;
    if (bytes->size() == gapStart && !skipBytes(f, gapEnd - std::max(readSoFar, gapStart))) return false;
  }
  for (int i = 0; i < 4; ++i) (*bytes)[10 + i] = static_cast<std::uint8_t>(gapStart >> (8 * i));
  return true;
}

}  // namespace

bool readImageFileBytes(const std::string& path, std::size_t othersAtMost, std::vector<std::uint8_t>* out,
                        std::string* error) {
  FilePtr f(nullptr, std::fclose);
  if (!openFile(path, &f, error)) return false;
  std::vector<std::uint8_t> bytes;
  if (!readUpTo(f.get(), kMaxImageHeaderBytes, &bytes)) return readFailed(path, error);
  if (!looksLikeImage(bytes)) {
    if (othersAtMost == 0) {
      return fail(error, path + ": " + (bytes.empty() ? "empty file" : "neither a binary PGM nor a BMP file"));
    }
    if (bytes.size() > othersAtMost) {
      bytes.resize(othersAtMost);
    } else if (!readUpTo(f.get(), othersAtMost, &bytes)) {
      return readFailed(path, error);
    }
    *out = std::move(bytes);
    return true;
  }
  std::uint64_t extent = 0, gapStart = 0, gapEnd = 0;
  std::string why;
  if (!imageExtent(bytes, bytes.size() < kMaxImageHeaderBytes, &extent, &gapStart, &gapEnd, &why)) {
    return fail(error, path + ": " + why);
  }
  if (gapEnd > gapStart) {
    if (!leaveOutGap(f.get(), gapStart, gapEnd, &bytes)) return readFailed(path, error);
    extent -= gapEnd - gapStart;
  }
  // extent <= kMaxImageFileBytes: a PGM's sides are at most kMaxImageSide, a BMP's extent is checked.
  if (bytes.size() >= extent) {
    bytes.resize(static_cast<std::size_t>(extent));
  } else if (!readUpTo(f.get(), static_cast<std::size_t>(extent), &bytes)) {
    return readFailed(path, error);
  }
  *out = std::move(bytes);
  return true;
}

bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* out,
                   std::string* error) {
  FilePtr f(nullptr, std::fclose);
  if (!openFile(path, &f, error)) return false;
  std::vector<std::uint8_t> bytes;
  if (!readRestBounded(path, f.get(), maxBytes, &bytes, error)) return false;
  *out = std::move(bytes);
  return true;
}

bool looksLikeImage(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && ((bytes[0] == 'P' && bytes[1] == '5') || (bytes[0] == 'B' && bytes[1] == 'M'));
}

bool decodeImageFile(const std::string& path, const std::vector<std::uint8_t>& bytes, GreyImage* out,
                     std::string* error) {
  std::string why;
  bool ok = false;
  if (bytes.empty()) {
    why = "empty file";
  } else if (!looksLikeImage(bytes)) {
    why = "neither a binary PGM nor a BMP file";
  } else if (bytes[0] == 'P') {
    ok = decodePgm(bytes.data(), bytes.size(), out, &why);
  } else {
    ok = decodeBmp(bytes.data(), bytes.size(), out, &why);
  }
  if (!ok) return fail(error, path + ": " + why);
  return true;
}

bool loadImageFile(const std::string& path, GreyImage* out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  return readImageFileBytes(path, 0, &bytes, error) && decodeImageFile(path, bytes, out, error);
}

std::vector<std::uint8_t> encodePgm(const GreyImage& image) {
  const std::string header =
      "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  return bytes;
}

bool savePgm(const std::string& path, const GreyImage& image, std::string* error) {
  const std::vector<std::uint8_t> bytes = encodePgm(image);
  return writeFileBytes(path, bytes.data(), bytes.size(), error);
}

bool saveRgbBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    return fail(error, "cannot write " + path + ": bad image size");
  }
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
  constexpr std::uint32_t kHeaderBytes = 14 + 40;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kHeaderBytes + pixelBytes);
  auto put16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFFu);
    put16(v >> 16);
  };
  bytes.push_back('B');
  bytes.push_back('M');
  put32(kHeaderBytes + pixelBytes);
  put32(0);
  put32(kHeaderBytes);
  put32(40);  // BITMAPINFOHEADER
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));  // positive: bottom row first
  put16(1);
  put16(24);
  put32(0);  // no compression
  put32(pixelBytes);
  put32(19685);  // 500 dpi in pixels per metre
  put32(19685);
  put32(0);
  put32(0);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      bytes.push_back(row[x * 3 + 2]);
      bytes.push_back(row[x * 3 + 1]);
      bytes.push_back(row[x * 3]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < rowBytes; ++pad) bytes.push_back(0);
  }
  return writeFileBytes(path, bytes.data(), bytes.size(), error);
}

}  // namespace ridgel::tools
