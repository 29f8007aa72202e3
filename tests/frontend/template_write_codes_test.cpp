// The codes of a template written into the caller's buffer, for every output
// format: RD_ERROR_BUFFER_TOO_SMALL only when a bigger buffer succeeds, and a
// template the format cannot hold at any size refused with a code of its own
// (RdConvertTemplate and RdExtractEx alike).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/iso_test_records.h"
#include "frontend/library_fixture.h"
#include "support/pgm.h"
#include "support/template_fixtures.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr int kLargeBuffer = 1 << 16;
// Format 2 shrinks its record to the buffer, down to the header and one
// entry.
constexpr int kSmallestFormat2Record = 8 + 3;

// Two minutiae joined by one segment, as format 1: every format holds it.
const std::vector<uint8_t> kTwoMinutiae =
    hexBytes("a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01");

// A print of DB1_B (empty when the data is absent) and its top-left corner,
// which holds too few minutiae for a segment.
PgmImage print() {
  const std::string path = dataPath("fvc2002/DB1_B/102_1.pgm");
  return path.empty() ? PgmImage{} : readPgm(path).value_or(PgmImage{});
}

PgmImage cornerOf(const PgmImage& image) {
  PgmImage corner;
  if (image.pixels.empty()) return corner;
  corner.width = corner.height = 128;
  for (int y = 0; y < corner.height; ++y) {
    const auto row = image.pixels.begin() + std::ptrdiff_t(y) * image.width;
    corner.pixels.insert(corner.pixels.end(), row, row + corner.width);
  }
  return corner;
}

class TemplateWriteCodesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }

  // The code of one write with `capacity` bytes; *written gets the length on
  // success. Nothing is written past the capacity.
  template <typename Write>
  static int write(int capacity, int* written, Write w) {
    std::vector<unsigned char> buffer(static_cast<size_t>(capacity) + 16, 0xEE);
    int size = capacity;
    const int code = w(buffer.data(), &size);
    for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) {
      EXPECT_EQ(0xEE, buffer[i]) << "written past the capacity";
    }
    if (code >= 0) {
      *written = size;
    } else {
      EXPECT_EQ(capacity, size) << "size changed on failure";
    }
    return code;
  }

  static int convert(const std::vector<uint8_t>& in, int format, int capacity, int* written) {
    return write(capacity, written, [&](unsigned char* out, int* size) {
      return RdConvertTemplate(in.data(), out, size, 0, format);
    });
  }

  static int extract(const PgmImage& image, int format, int capacity, int* written) {
    return write(capacity, written, [&](unsigned char* out, int* size) {
      return RdExtractEx(image.pixels.data(), image.width, image.height, 500, out, size, 0, format);
    });
  }
};

TEST_F(TemplateWriteCodesTest, TooSmallOnlyWhenABiggerBufferSucceeds) {
  // One finger view with one minutia: 36 bytes, no segments.
  const std::vector<uint8_t> oneMinutia =
      isoRecordWithMinutiae(1, [](int) { return 60; }, [](int) { return 64; });
  ASSERT_EQ(36u, oneMinutia.size());
  // The extractions run only where the data folder is present.
  const PgmImage full = print();
  const PgmImage corner = cornerOf(full);

  // Formats 1 and 3 store no template without segments.
  const struct {
    int format;
    bool needsSegments;
  } cases[] = {{RD_TEMPLATE_FORMAT1, true}, {RD_TEMPLATE_FORMAT2, false},
               {RD_TEMPLATE_FORMAT3, true}, {RD_TEMPLATE_CLASSIC, false},
               {RD_TEMPLATE_ISO, false},    {RD_TEMPLATE_ANSI, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The smallest buffer a write of this format takes, less one byte.
    auto oneByteShort = [&](int written) {
      return (c.format == RD_TEMPLATE_FORMAT2 ? kSmallestFormat2Record : written) - 1;
    };
    int written = 0;
    EXPECT_EQ(c.needsSegments ? RD_ERROR_UNSUPPORTED_FORMAT : RD_OK,
              convert(oneMinutia, c.format, kLargeBuffer, &written));

    const std::vector<uint8_t>& fits = c.needsSegments ? kTwoMinutiae : oneMinutia;
    ASSERT_EQ(RD_OK, convert(fits, c.format, kLargeBuffer, &written));
    EXPECT_EQ(RD_OK, convert(fits, c.format, written, &written));
    EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, convert(fits, c.format, oneByteShort(written), &written));

    if (full.pixels.empty()) continue;
    const int fromCorner = extract(corner, c.format, kLargeBuffer, &written);
    if (c.needsSegments) {
      EXPECT_EQ(RD_ERROR_LOW_QUALITY, fromCorner);
    } else {
      EXPECT_GE(fromCorner, 0);
    }
    ASSERT_GE(extract(full, c.format, kLargeBuffer, &written), 0);
    EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, extract(full, c.format, oneByteShort(written), &written));
  }
}

}  // namespace
}  // namespace ridgel::test
