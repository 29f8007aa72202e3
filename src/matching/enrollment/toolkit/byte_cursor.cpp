// Bounded byte cursor.
#include "matching/enrollment/toolkit/byte_cursor.h"

#include <cstring>

namespace ridgel {
namespace {

bool fits(const uint8_t* cursor, const uint8_t* end, int32_t n) {
  // The copy needs n > 0 and at least n bytes between cursor and end; a cursor already past end
  // fails.
  return n > 0 && cursor != nullptr && end != nullptr && cursor <= end && end - cursor >= n;
}

}  // namespace

int32_t writeCursorBytes(uint8_t*& cursor, const uint8_t* end, const void* source, int32_t n) {
  if (source == nullptr || !fits(cursor, end, n)) return 0;
  // memmove tolerates overlapping source and destination ranges.
  std::memmove(cursor, source, static_cast<size_t>(n));
  // The cursor moves only after a copy has succeeded.
  cursor += n;
  return 1;
}

int32_t readCursorBytes(const uint8_t*& cursor, const uint8_t* end, void* destination, int32_t n) {
  if (destination == nullptr || !fits(cursor, end, n)) return 0;
  std::memmove(destination, cursor, static_cast<size_t>(n));
  cursor += n;
  return 1;
}

}  // namespace ridgel
