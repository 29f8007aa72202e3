// Byte cursor: writes and reads move the cursor by n, and nothing passes the
// buffer's end.
#include <gtest/gtest.h>

#include <cstdint>

#include "matching/enrollment/toolkit/byte_cursor.h"

namespace ridgel {
namespace {

// Each successful write returns 1 and moves the cursor by n, so writes of 3 and 4 bytes land back
// to back and stop at buffer + 7, one byte short of the end; reading 7 bytes from the start then
// gives 1 to 7 in order.
TEST(ByteCursor, WritesLandBackToBack) {
  uint8_t buffer[8] = {};
  uint8_t* cursor = buffer;
  const uint8_t a[3] = {1, 2, 3};
  const uint8_t b[4] = {4, 5, 6, 7};
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 8, a, 3), 1);
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 8, b, 4), 1);
  EXPECT_EQ(cursor, buffer + 7);
  const uint8_t* in = buffer;
  uint8_t out[7] = {};
  EXPECT_EQ(readCursorBytes(in, buffer + 8, out, 7), 1);
  EXPECT_EQ(in, buffer + 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], i + 1);
}

// A count of zero, a negative count, or more bytes than remain each return 0 and leave both cursor
// and buffer untouched, while an exact fit of 3 bytes fills up to the end.
TEST(ByteCursor, EmptyNegativeAndOverlongCopiesChangeNothing) {
  uint8_t buffer[4] = {9, 9, 9, 9};
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t* cursor = buffer + 1;
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 4, src, 0), 0);
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 4, src, -2), 0);
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 4, src, 4), 0);  // 3 bytes left
  EXPECT_EQ(cursor, buffer + 1);
  EXPECT_EQ(buffer[3], 9);
  EXPECT_EQ(writeCursorBytes(cursor, buffer + 4, src, 3), 1);
  EXPECT_EQ(cursor, buffer + 4);

  const uint8_t* in = buffer + 2;
  uint8_t out[4] = {0, 0, 0, 0};
  // After the 3-byte write the buffer holds 9, 1, 2, 3, so from buffer + 2 only 2 bytes remain:
  // reading 3 fails, and reading 2 gives 2 and 3.
  EXPECT_EQ(readCursorBytes(in, buffer + 4, out, 3), 0);
  EXPECT_EQ(in, buffer + 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(readCursorBytes(in, buffer + 4, out, 2), 1);
  EXPECT_EQ(out[1], 3);
  const uint8_t* past = buffer + 4;
  EXPECT_EQ(readCursorBytes(past, buffer + 2, out, 1), 0);  // cursor beyond end
}

}  // namespace
}  // namespace ridgel
