// The lengths the template formats state in their headers. The formats of
// the library's own (1, 2, 3, classic) are little-endian; the ISO and ANSI
// records big-endian.
#include "common/template_file.h"

#include <optional>

namespace ridgel::tools {

namespace {

// Reads fields of a byte range; nothing past its end.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool has(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
  std::optional<std::int64_t> u8(std::uint64_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return data_[at];
  }
  std::optional<std::int64_t> u16LE(std::uint64_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::int64_t>(data_[at] | (data_[at + 1] << 8));
  }
  std::optional<std::int64_t> i16LE(std::uint64_t at) const {
    const std::optional<std::int64_t> v = u16LE(at);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*v));
  }
  std::optional<std::int64_t> i32LE(std::uint64_t at) const {
    if (!has(at, 4)) return std::nullopt;
    const std::uint32_t v = static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
                            (static_cast<std::uint32_t>(data_[at + 2]) << 16) |
                            (static_cast<std::uint32_t>(data_[at + 3]) << 24);
    return static_cast<std::int32_t>(v);
  }
  std::optional<std::int64_t> u16BE(std::uint64_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::int64_t>((data_[at] << 8) | data_[at + 1]);
  }
  std::optional<std::int64_t> u32BE(std::uint64_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(data_[at]) << 24) |
                                     (static_cast<std::uint32_t>(data_[at + 1]) << 16) |
                                     (static_cast<std::uint32_t>(data_[at + 2]) << 8) | data_[at + 3]);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// What a header says of the record's length.
enum class Stated { kLength, kCut, kNotJudged };

struct Length {
  Stated stated;
  std::int64_t bytes = 0;
};

constexpr Length kCut{Stated::kCut};
constexpr Length kNotJudged{Stated::kNotJudged};

// Format 1: A7 FF 01, n at 3, m (i16) at 4 + 7n; 6 + 7n + 2m bytes.
Length format1(const Fields& f) {
  const auto n = f.u8(3);
  if (!n) return kCut;
  const auto m = f.i16LE(4 + 7 * *n);
  if (!m) return kCut;
  if (*m < 0) return kNotJudged;
  return {Stated::kLength, 6 + 7 * *n + 2 * *m};
}

// Format 2: A7 FF 02, e at 7; 8 + 3e bytes.
Length format2(const Fields& f) {
  const auto e = f.u8(7);
  if (!e) return kCut;
  return {Stated::kLength, 8 + 3 * *e};
}

// Format 3: A7 FF 03, n (u16) at 5, then the counts m, P and L (i16) after
// the records they follow; 13 + 9n + 5m + 4P + 4L bytes.
Length format3(const Fields& f) {
  const auto n = f.u16LE(5);
  if (!n) return kCut;
  std::int64_t at = 7 + 9 * *n;
  for (const std::int64_t recordBytes : {5, 4, 4}) {
    const auto count = f.i16LE(static_cast<std::uint64_t>(at));
    if (!count) return kCut;
    if (*count < 0) return kNotJudged;
    at += 2 + recordBytes * *count;
  }
  return {Stated::kLength, at};
}

// Classic: n at 32, m (i32) at 33 + 7n; 41 + 7n + 10m bytes.
Length classic(const Fields& f) {
  const auto n = f.u8(32);
  if (!n) return kCut;
  const auto m = f.i32LE(33 + 7 * *n);
  if (!m) return kCut;
  if (*m < 0) return kNotJudged;
  return {Stated::kLength, 41 + 7 * *n + 10 * *m};
}

// True when the bytes begin with `magic`, or are all of a beginning of it
// (the zeros after them may complete it).
bool beginsWith(const std::uint8_t* bytes, std::size_t size, const std::uint8_t* magic, std::size_t magicSize) {
  for (std::size_t i = 0; i < magicSize && i < size; ++i) {
    if (bytes[i] != magic[i]) return false;
  }
  return size > 0;
}

Length statedLength(const std::uint8_t* bytes, std::size_t size) {
  const Fields f(bytes, size);
  // Formats 1, 2 and 3: A7 FF and the version byte.
  static constexpr std::uint8_t kOwnMagic[] = {0xA7, 0xFF};
  if (beginsWith(bytes, size, kOwnMagic, sizeof kOwnMagic)) {
    if (size < 3) return kCut;
    if (bytes[2] == 1) return format1(f);
    if (bytes[2] == 2) return format2(f);
    if (bytes[2] == 3) return format3(f);
  }
  // ISO (reserved byte 23 zero) and ANSI records: "FMR" and a zero byte, the
  // total length at offset 8, 4 bytes in ISO, 2 in ANSI (0 there: longer
  // records, which state it elsewhere).
  static constexpr std::uint8_t kRecordMagic[] = {'F', 'M', 'R', 0};
  if (beginsWith(bytes, size, kRecordMagic, sizeof kRecordMagic)) {
    const auto reserved = f.u8(23);
    if (!reserved) return kCut;
    if (*reserved == 0) return {Stated::kLength, *f.u32BE(8)};
    const std::int64_t length = *f.u16BE(8);
    if (length == 0) return kNotJudged;
    return {Stated::kLength, length};
  }
  // Classic: byte 4 is FF and the version (i16 at 5) above 256.
  const auto marker = f.u8(4);
  const auto version = f.i16LE(5);
  if (marker && version && *marker == 0xFF && *version > 256) return classic(f);
  return kNotJudged;
}

}  // namespace

bool endsBeforeStatedLength(const std::uint8_t* bytes, std::size_t size) {
  const Length length = statedLength(bytes, size);
  return length.stated == Stated::kCut ||
         (length.stated == Stated::kLength && static_cast<std::uint64_t>(length.bytes) > size);
}

}  // namespace ridgel::tools
