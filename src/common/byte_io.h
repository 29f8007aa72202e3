// Bounded byte access for stored layouts: a non-owning byte view, a reader
// and a writer that refuse to step outside their buffer, and explicit
// little/big-endian load and store helpers for fixed-width integers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ridgel {

// A non-owning view of size bytes starting at data. The bytes must stay valid
// and unchanged for as long as the view (or anything read through it) is used.
struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;

  constexpr ByteView() = default;
  constexpr ByteView(const uint8_t* d, size_t n) : data(d), size(n) {}
  ByteView(const uint8_t* begin, const uint8_t* end)
      : data(begin), size(end >= begin ? static_cast<size_t>(end - begin) : 0) {}

  // The first n bytes (all of them when n exceeds size).
  ByteView prefix(size_t n) const { return ByteView(data, n < size ? n : size); }
};

// ---- Raw loads and stores (caller guarantees the bytes exist) ------------

inline uint16_t loadU16LE(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint16_t loadU16BE(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t loadU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t loadU32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void storeU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeU16BE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void storeU32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void storeU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// ---- ByteReader ----------------------------------------------------------

// Reads fixed-width values from a ByteView, front to back. A read that would
// pass the end reads nothing, returns 0 and puts the reader into the failed
// state, which stays set; parsers check ok() (or the bool forms) before they
// trust what they read. Never dereferences outside the view.
class ByteReader {
 public:
  explicit ByteReader(ByteView view) : data_(view.data), size_(view.size) {}
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  // Pointer to the next unread byte (one past the last consumed byte).
  const uint8_t* current() const { return data_ + pos_; }

  // True when n more bytes can be read.
  bool has(size_t n) const { return ok_ && n <= size_ - pos_; }

  bool skip(size_t n) {
    if (!has(n)) return fail();
    pos_ += n;
    return true;
  }
  // Copies n bytes into dst; false (nothing copied) when they are not there.
  bool readBytes(void* dst, size_t n);

  uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16le() { return take(2) ? loadU16LE(data_ + pos_ - 2) : 0; }
  uint16_t u16be() { return take(2) ? loadU16BE(data_ + pos_ - 2) : 0; }
  int16_t i16le() { return static_cast<int16_t>(u16le()); }
  int16_t i16be() { return static_cast<int16_t>(u16be()); }
  uint32_t u32le() { return take(4) ? loadU32LE(data_ + pos_ - 4) : 0; }
  uint32_t u32be() { return take(4) ? loadU32BE(data_ + pos_ - 4) : 0; }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }
  int32_t i32be() { return static_cast<int32_t>(u32be()); }

  // Marks the reader failed (for a field that read fine but is invalid).
  bool fail() {
    ok_ = false;
    return false;
  }

 private:
  bool take(size_t n) {
    if (!has(n)) return fail();
    pos_ += n;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ---- ByteWriter ----------------------------------------------------------

// Writes fixed-width values into a buffer of known capacity. A write that
// would pass the end writes nothing and sets the failed state. Writers that
// check the full length first never hit it; it is the last line of defence.
class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  uint8_t* current() const { return data_ + pos_; }

  bool writeBytes(const void* src, size_t n);
  void u8(uint8_t v) {
    if (take(1)) data_[pos_ - 1] = v;
  }
  void u16le(uint16_t v) {
    if (take(2)) storeU16LE(data_ + pos_ - 2, v);
  }
  void u16be(uint16_t v) {
    if (take(2)) storeU16BE(data_ + pos_ - 2, v);
  }
  void i16le(int16_t v) { u16le(static_cast<uint16_t>(v)); }
  void i16be(int16_t v) { u16be(static_cast<uint16_t>(v)); }
  void u32le(uint32_t v) {
    if (take(4)) storeU32LE(data_ + pos_ - 4, v);
  }
  void u32be(uint32_t v) {
    if (take(4)) storeU32BE(data_ + pos_ - 4, v);
  }
  void i32le(int32_t v) { u32le(static_cast<uint32_t>(v)); }
  void i32be(int32_t v) { u32be(static_cast<uint32_t>(v)); }

 private:
  bool take(size_t n) {
    if (!ok_ || n > capacity_ - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }

  uint8_t* data_;
  size_t capacity_;
  size_t pos_ = 0;
  bool ok_ = true;
};

inline bool ByteReader::readBytes(void* dst, size_t n) {
  if (!has(n)) return fail();
  const uint8_t* src = data_ + pos_;
  uint8_t* out = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < n; ++i) out[i] = src[i];
  pos_ += n;
  return true;
}

inline bool ByteWriter::writeBytes(const void* src, size_t n) {
  if (!take(n)) return false;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  uint8_t* out = data_ + pos_ - n;
  for (size_t i = 0; i < n; ++i) out[i] = in[i];
  return true;
}

}  // namespace ridgel
