// RdConvertTemplate through the C API: conversions between the formats,
// unreadable input, unsupported codes and output capacities.
#include <vector>

#include "frontend/library_fixture.h"
#include "support/template_fixtures.h"

namespace ridgel::test {
namespace {

// Two minutiae joined by one segment, as format 1.
const std::vector<uint8_t> kFormat1 =
    hexBytes("a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01");

class ConvertTemplateTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }

  // Converts in into format; the output vector holds exactly the written bytes.
  static int convert(const std::vector<uint8_t>& in, int format, std::vector<uint8_t>* out,
                     int capacity = 4096) {
    // The buffer reaches 16 bytes past the capacity, or only those 16 bytes when the capacity is 0
    // or less. They are filled with 0xEE, so any write beyond the capacity stands out.
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity > 0 ? capacity : 0) + 16, 0xEE);
    int size = capacity;
    const int code = RdConvertTemplate(in.data(), buffer.data(), &size, 0, format);
    // Every byte from limit on must still be 0xEE; for a capacity of 0 or -1 that is the whole
    // buffer.
    const size_t limit = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    for (size_t i = limit; i < buffer.size(); ++i) {
      EXPECT_EQ(0xEE, buffer[i]) << "written past the capacity at " << i;
    }
    if (code == RD_OK) {
      // On success size holds the length written. The vector is cut to it so tests compare exact
      // bytes.
      buffer.resize(static_cast<size_t>(size));
      *out = buffer;
    } else {
      // A failure must leave the caller's capacity in size unchanged.
      EXPECT_EQ(capacity, size) << "size changed on failure";
    }
    return code;
  }
};

TEST_F(ConvertTemplateTest, RoundTripsThroughOwnFormats) {
  for (int format : {1, 2, 3}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> converted, back;
    ASSERT_EQ(RD_OK, convert(kFormat1, format, &converted));
    // Each output tried starts with 0xa7 and carries the requested format number in its third
    // byte.
    EXPECT_EQ(0xa7, converted[0]);
    EXPECT_EQ(format, converted[2]);
    // Converting back to format 1 and comparing with the input checks the round trip, except for
    // format 2.
    ASSERT_EQ(RD_OK, convert(converted, 1, &back));
    if (format != 2) {
      EXPECT_EQ(kFormat1, back);  // format 2 is lossy
    }
  }
}

TEST_F(ConvertTemplateTest, DefaultFormatIsFormatOne) {
  std::vector<uint8_t> one, zero;
  ASSERT_EQ(RD_OK, convert(kFormat1, 1, &one));
  ASSERT_EQ(RD_OK, convert(kFormat1, 0, &zero));
  // Format 0 yields exactly the bytes format 1 yields.
  EXPECT_EQ(one, zero);
}

TEST_F(ConvertTemplateTest, FailureCodes) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> garbage(64, 0x5A);
  EXPECT_EQ(RD_ERROR_UNSUPPORTED_FORMAT, convert(garbage, 1, &out)) << "unreadable input";
  for (int format : {4, 5, 99, -1, 202}) {
    EXPECT_EQ(RD_ERROR_UNSUPPORTED_FORMAT, convert(kFormat1, format, &out)) << format;
  }
  // kFormat1 is 22 bytes and converts to format 1 at the same size. A capacity of 21 is one short
  // and fails, while 22 succeeds and fills it.
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, convert(kFormat1, 1, &out, 21));
  // Zero and negative capacities count as too small, not as invalid arguments.
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, convert(kFormat1, 1, &out, 0));
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, convert(kFormat1, 1, &out, -1));
  EXPECT_EQ(RD_OK, convert(kFormat1, 1, &out, 22));
  EXPECT_EQ(22u, out.size());
}

}  // namespace
}  // namespace ridgel::test
