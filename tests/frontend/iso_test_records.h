// ISO/IEC 19794-2 records built for front-end tests with the record builder:
// n minutiae on a jittered grid over 500 x 500 pixels, each with its own
// record quality.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "features/formats/iso_ansi/minutiae_record_builder.h"

namespace ridgel::test {

// Position of minutia i: 11 to a row, at least 33 pixels from any other.
inline int isoTestX(int i) { return 25 + 42 * (i % 11) + (i * 7) % 9; }
inline int isoTestY(int i) { return 25 + 44 * (i / 11) + (i * 5) % 11; }

// At most 121 minutiae fit the grid.
inline std::vector<uint8_t> isoRecordWithMinutiae(int n, const std::function<int(int)>& quality,
                                                  const std::function<int(int)>& angleByte) {
  MinutiaeRecord r;
  EXPECT_EQ(kRecordOk, createIsoRecord(r, 500, 500, 197, 197, 1));
  EXPECT_EQ(kRecordOk, setRecordView(r, 0, 1, 0, 0, 80, n));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(kRecordOk,
              setRecordMinutia(r, 0, i, 1 + i % 2, isoTestX(i), isoTestY(i), angleByte(i), quality(i)));
  }
  std::vector<uint8_t> bytes(1 << 12);
  int size = static_cast<int>(bytes.size());
  EXPECT_EQ(kRecordOk, serializeRecord(r, bytes.data(), &size));
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

}  // namespace ridgel::test
