// The codes of a template written into the caller's buffer, for every output
// format: RD_ERROR_BUFFER_TOO_SMALL only when a bigger buffer succeeds, and a
// template the format cannot hold at any size refused with a code of its own
// (RdConvertTemplate and RdExtractEx alike).
#include <algorithm>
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
  static int write(int capacity, int* written, Write w, std::vector<unsigned char>* bytes) {
    std::vector<unsigned char> buffer(static_cast<size_t>(capacity) + 16, 0xEE);
    int size = capacity;
    const int code = w(buffer.data(), &size);
    for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) {
      EXPECT_EQ(0xEE, buffer[i]) << "written past the capacity";
    }
    if (code >= 0) {
      *written = size;
      if (bytes != nullptr) bytes->assign(buffer.begin(), buffer.begin() + size);
    } else {
      EXPECT_EQ(capacity, size) << "size changed on failure";
    }
    return code;
  }

  static int convert(const std::vector<uint8_t>& in, int format, int capacity, int* written,
                     std::vector<unsigned char>* bytes = nullptr) {
    return write(
        capacity, written,
        [&](unsigned char* out, int* size) {
          return RdConvertTemplate(in.data(), out, size, 0, format);
        },
        bytes);
  }

  static int extract(const PgmImage& image, int format, int capacity, int* written,
                     std::vector<unsigned char>* bytes = nullptr) {
    return write(
        capacity, written,
        [&](unsigned char* out, int* size) {
          return RdExtractEx(image.pixels.data(), image.width, image.height, 500, out, size, 0,
                             format);
        },
        bytes);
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

// Format 2 fits itself to the capacity, through extraction and conversion
// alike: a record written into a buffer too short for every minutia holds
// as many entries as fit, picked from the whole record's entries in their
// order with the first always kept, and it is a record that reads back and
// verifies.
TEST_F(TemplateWriteCodesTest, Format2FitsItselfToTheCapacity) {
  const PgmImage full = print();
  if (full.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  const PgmImage other = readPgm(dataPath("fvc2002/DB1_B/102_2.pgm")).value_or(PgmImage{});
  int written = 0;
  std::vector<unsigned char> format1, probe;
  ASSERT_GE(extract(full, RD_TEMPLATE_FORMAT1, kLargeBuffer, &written, &format1), 0);
  ASSERT_GE(extract(other, RD_TEMPLATE_FORMAT1, kLargeBuffer, &written, &probe), 0);

  using Writer = int (*)(const PgmImage&, const std::vector<unsigned char>&, int, int*,
                         std::vector<unsigned char>*);
  const Writer writers[] = {
      [](const PgmImage& image, const std::vector<unsigned char>&, int capacity, int* n,
         std::vector<unsigned char>* out) {
        return extract(image, RD_TEMPLATE_FORMAT2, capacity, n, out);
      },
      [](const PgmImage&, const std::vector<unsigned char>& in, int capacity, int* n,
         std::vector<unsigned char>* out) {
        return convert(in, RD_TEMPLATE_FORMAT2, capacity, n, out);
      }};
  for (const Writer writeFormat2 : writers) {
    std::vector<unsigned char> whole;
    ASSERT_GE(writeFormat2(full, format1, kLargeBuffer, &written, &whole), 0);
    const int entries = whole[7];
    ASSERT_GT(entries, 10);
    ASSERT_EQ(size_t(8 + 3 * entries), whole.size());
    for (const int kept : {entries - 1, entries - entries / 4, 1}) {
      SCOPED_TRACE(kept);
      // Room for two bytes of one more entry.
      std::vector<unsigned char> part;
      ASSERT_GE(writeFormat2(full, format1, 8 + 3 * kept + 2, &written, &part), 0);
      ASSERT_EQ(8 + 3 * kept, written);
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 7, part.begin()))
          << "magic, version and origin";
      EXPECT_EQ(kept, part[7]);
      EXPECT_TRUE(std::equal(whole.begin() + 8, whole.begin() + 11, part.begin() + 8))
          << "the first entry is kept";
      size_t from = 8;
      for (size_t at = 8; at < part.size(); at += 3) {
        while (from < whole.size() && !std::equal(part.begin() + ptrdiff_t(at),
                                                  part.begin() + ptrdiff_t(at) + 3,
                                                  whole.begin() + ptrdiff_t(from))) {
          from += 3;
        }
        ASSERT_LT(from, whole.size()) << "entry " << (at - 8) / 3 << " is one of the whole's";
        from += 3;
      }
      int isoLength = 0;
      EXPECT_EQ(RD_OK, convert(part, RD_TEMPLATE_ISO, kLargeBuffer, &isoLength)) << "it reads";
      if (kept == 1) continue;
      int score = 0;
      EXPECT_EQ(RD_MATCH, RdVerify(probe.data(), part.data(), &score, 0)) << score;
    }
  }
}

}  // namespace
}  // namespace ridgel::test
