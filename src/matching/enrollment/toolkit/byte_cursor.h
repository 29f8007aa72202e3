// A cursor through a byte buffer: each call copies n bytes at the cursor and
// moves it n bytes on. The buffer's end travels with every call, and a copy
// that would pass it fails without touching the cursor or the bytes.
// Multi-byte values go through as they lie in memory; the stored layouts
// that use the cursor fix their own byte order.
#pragma once

#include <cstdint>

namespace ridgel {

// Copies n bytes from source to the cursor and advances it: 1. Returns 0 and
// changes nothing when n <= 0 or fewer than n bytes remain before end.
int32_t writeCursorBytes(uint8_t*& cursor, const uint8_t* end, const void* source, int32_t n);
// Copies n bytes from the cursor to destination and advances it: 1. Returns 0
// and changes nothing when n <= 0 or fewer than n bytes remain before end.
int32_t readCursorBytes(const uint8_t*& cursor, const uint8_t* end, void* destination, int32_t n);

}  // namespace ridgel
