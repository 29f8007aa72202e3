// The codes of a template written into the caller's buffer, for every output
// format: RD_ERROR_BUFFER_TOO_SMALL only when a bigger buffer succeeds, and a
// template the format cannot hold at any size refused with a code of its own
// (RdConvertTemplate and RdExtractEx alike).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A 128 x 128 image of horizontal ridges (period 9 pixels) that move apart
// right of the centre, where one more ridge begins: a single minutia, too few
// for a segment.
PgmImage oneMinutiaImage() {
  constexpr int kSize = 128;
  constexpr double kPeriod = 9.0;
  PgmImage image;
  image.width = image.height = kSize;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double spread = x > kSize / 2 ? (kPeriod / 2) * (x - kSize / 2) / (kSize / 2) : 0.0;
      const double shifted = y + (y > kSize / 2 ? spread : -spread);
      const double grey = 128 + 100 * std::cos(2 * M_PI * shifted / kPeriod);
      image.pixels.push_back(static_cast<uint8_t>(grey));
    }
  }
  return image;
}

// The top-left corner of a print, which holds too few minutiae for a segment.
PgmImage cornerOf(const PgmImage& image) {
  PgmImage corner;
  corner.width = corner.height = 128;
  for (int y = 0; y < corner.height; ++y) {
    const auto row = image.pixels.begin() + std::ptrdiff_t(y) * image.width;
    corner.pixels.insert(corner.pixels.end(), row, row + corner.width);
  }
  return corner;
}

// Formats 1 and 3 store no template without segments.
const struct FormatCase {
  int format;
  bool needsSegments;
} kFormats[] = {{RD_TEMPLATE_FORMAT1, true}, {RD_TEMPLATE_FORMAT2, false},
                {RD_TEMPLATE_FORMAT3, true}, {RD_TEMPLATE_CLASSIC, false},
                {RD_TEMPLATE_ISO, false},    {RD_TEMPLATE_ANSI, false}};

// The smallest buffer a write of this format takes, less one byte.
int oneByteShort(const FormatCase& c, int written) {
  return (c.format == RD_TEMPLATE_FORMAT2 ? kSmallestFormat2Record : written) - 1;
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

  // An image with too few minutiae for a segment: the formats that need
  // segments refuse it as low quality, the others write it and answer
  // RD_ERROR_BUFFER_TOO_SMALL one byte short.
  static void expectCodesWithoutSegments(const PgmImage& image) {
    for (const FormatCase& c : kFormats) {
      SCOPED_TRACE(c.format);
      int written = 0;
      const int code = extract(image, c.format, kLargeBuffer, &written);
      if (c.needsSegments) {
        EXPECT_EQ(RD_ERROR_LOW_QUALITY, code);
        continue;
      }
      ASSERT_GE(code, 0);
      EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL,
                extract(image, c.format, oneByteShort(c, written), &written));
    }
  }
};

TEST_F(TemplateWriteCodesTest, ConversionTooSmallOnlyWhenABiggerBufferSucceeds) {
  // One finger view with one minutia: 36 bytes, no segments.
  const std::vector<uint8_t> oneMinutia =
      isoRecordWithMinutiae(1, [](int) { return 60; }, [](int) { return 64; });
  ASSERT_EQ(36u, oneMinutia.size());
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    int written = 0;
    EXPECT_EQ(c.needsSegments ? RD_ERROR_UNSUPPORTED_FORMAT : RD_OK,
              convert(oneMinutia, c.format, kLargeBuffer, &written));

    const std::vector<uint8_t>& fits = c.needsSegments ? kTwoMinutiae : oneMinutia;
    ASSERT_EQ(RD_OK, convert(fits, c.format, kLargeBuffer, &written));
    EXPECT_EQ(RD_OK, convert(fits, c.format, written, &written));
    EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL,
              convert(fits, c.format, oneByteShort(c, written), &written));
  }
}

TEST_F(TemplateWriteCodesTest, ExtractionWithoutSegmentsRefusedOnlyByFormatsThatNeedThem) {
  expectCodesWithoutSegments(oneMinutiaImage());
}

TEST_F(TemplateWriteCodesTest, ExtractionOfAPrintTooSmallOnlyWhenABiggerBufferSucceeds) {
  RIDGEL_REQUIRE_DATA(path, "fvc2002/DB1_B/102_1.pgm");
  const std::optional<PgmImage> full = readPgm(path);
  ASSERT_TRUE(full.has_value()) << path;
  expectCodesWithoutSegments(cornerOf(*full));
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    int written = 0;
    ASSERT_GE(extract(*full, c.format, kLargeBuffer, &written), 0);
    EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL,
              extract(*full, c.format, oneByteShort(c, written), &written));
  }
}

// The entries of a format-2 record as the reader places them: x, y, angle.
std::vector<std::array<int, 3>> format2Entries(const std::vector<unsigned char>& record) {
  const int x0 = int16_t(record[3] | record[4] << 8);
  const int y0 = int16_t(record[5] | record[6] << 8);
  std::vector<std::array<int, 3>> entries;
  for (size_t at = 8; at + 3 <= record.size(); at += 3) {
    entries.push_back({x0 + 2 * record[at], y0 + 2 * record[at + 1], 2 * record[at + 2]});
  }
  return entries;
}

// Format 2 fits itself to the capacity, through extraction and conversion
// alike: a record written into a buffer too short for every minutia holds
// as many entries as fit, picked from the whole record's minutiae (at the
// very positions) in their order with the first always kept, and it is a
// record that reads back and verifies.
TEST_F(TemplateWriteCodesTest, Format2FitsItselfToTheCapacity) {
  RIDGEL_REQUIRE_DATA(path, "fvc2002/DB1_B/102_1.pgm");
  RIDGEL_REQUIRE_DATA(otherPath, "fvc2002/DB1_B/102_2.pgm");
  const PgmImage full = readPgm(path).value_or(PgmImage{});
  const PgmImage other = readPgm(otherPath).value_or(PgmImage{});
  ASSERT_FALSE(full.pixels.empty() || other.pixels.empty()) << path << ", " << otherPath;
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
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 3, part.begin())) << "magic, version";
      EXPECT_EQ(kept, part[7]);
      const std::vector<std::array<int, 3>> wholeEntries = format2Entries(whole);
      const std::vector<std::array<int, 3>> partEntries = format2Entries(part);
      EXPECT_EQ(wholeEntries[0], partEntries[0]) << "the first entry is kept";
      size_t from = 0;
      for (size_t at = 0; at < partEntries.size(); ++at) {
        while (from < wholeEntries.size() && wholeEntries[from] != partEntries[at]) ++from;
        ASSERT_LT(from, wholeEntries.size()) << "entry " << at << " is one of the whole's";
        ++from;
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
