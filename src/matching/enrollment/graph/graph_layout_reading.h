// Field readers of the graph layouts over the bounded byte cursor.
#pragma once

#include <cstdint>

#include "common/byte_io.h"
#include "matching/enrollment/graph/minutia_graph.h"
#include "matching/enrollment/toolkit/byte_cursor.h"

namespace ridgel {

// Every read checks that enough bytes remain before the end. Copying a reader copies only its two
// pointers, so a copy can read ahead while the original stays where it was.
class GraphFieldReader {
 public:
  GraphFieldReader(const uint8_t* bytes, size_t size) : cursor_(bytes), end_(bytes + size) {}

  bool u8(uint8_t* v) { return readCursorBytes(cursor_, end_, v, 1) == 1; }
  bool u16le(uint16_t* v) { return fixed16(v, loadU16LE); }
  // The raw bits are reinterpreted as signed, so the bytes FE FF read as -2.
  bool i16le(int16_t* v) {
    uint16_t raw;
    if (!u16le(&raw)) return false;
    *v = static_cast<int16_t>(raw);
    return true;
  }
  bool u16be(uint16_t* v) { return fixed16(v, loadU16BE); }
  // A zero or negative count succeeds without moving. Too few remaining bytes fail and also leave
  // the cursor where it was.
  bool skip(int32_t n) {
    if (n <= 0) return true;
    if (end_ - cursor_ < n) return false;
    cursor_ += n;
    return true;
  }
  size_t remaining() const { return size_t(end_ - cursor_); }

 private:
  template <typename Load>
  bool fixed16(uint16_t* v, Load load) {
    uint8_t bytes[2];
    if (readCursorBytes(cursor_, end_, bytes, 2) != 1) return false;
    *v = load(bytes);
    return true;
  }
  const uint8_t* cursor_;
  const uint8_t* end_;
};

// A ridge ending, bifurcation, core or delta, pointing 0..359 degrees.
inline bool storableMinutia(int8_t type, int16_t angle) {
  // Type 0 and any other type are refused, as are negative angles and angles of 360 or more.
  const bool knownType = type == kGraphEnding || type == kGraphBifurcation ||
                         type == kGraphCore || type == kGraphDelta;
  return knownType && angle >= 0 && angle < 360;
}

}  // namespace ridgel
