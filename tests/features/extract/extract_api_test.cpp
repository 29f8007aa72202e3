// RdExtract and RdExtractEx through the C API: argument and format codes,
// failures mapped to the public codes, and every FVC2002 DB1_B (500 dpi)
// and DB2_B (569 dpi) image extracted into templates that RdConvertTemplate
// reads back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/template/rd_template.h"
#include "frontend/library_fixture.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// Sanitizer builds extract every eighth image of each folder, 10 of its 80; other builds take all
// 80.
constexpr int kImageStride = ::ridgel::test::kSanitizerBuild ? 8 : 1;

// extractFolder picks one of these per image by i % 7, so consecutive images cycle through all
// seven formats in turn.
constexpr int kFormats[] = {RD_TEMPLATE_DEFAULT, 1, 2, 3, 100, 200, 201};

class ExtractApiTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }

  // Output buffer shared by the tests; size is its capacity and has to be reset before each call
  // that may change it.
  std::vector<unsigned char> tpt = std::vector<unsigned char>(20000);
  int size = static_cast<int>(tpt.size());
};

TEST_F(ExtractApiTest, FailuresMapToPublicCodes) {
  std::vector<unsigned char> raw(300 * 300, 128);
  struct Case {
    const char* name;
    int w, h, res, format, result;
  } const cases[] = {
      {"resolution 49", 300, 300, 49, 1, RD_ERROR_EXTRACTION},
      {"resolution 5001", 300, 300, 5001, 1, RD_ERROR_EXTRACTION},
      {"19 pixels wide", 19, 300, 500, 1, RD_ERROR_EXTRACTION},
      {"format 4 after a failed extraction", 19, 300, 500, 4, RD_ERROR_EXTRACTION},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that the next check shows a failing call leaves the reported size
    // untouched.
    size = static_cast<int>(tpt.size());
    EXPECT_EQ(c.result, RdExtractEx(raw.data(), c.w, c.h, c.res, tpt.data(), &size, 0, c.format))
        << c.name;
    EXPECT_EQ(static_cast<int>(tpt.size()), size) << c.name;
  }
  // Context 0 works once SetUp has run RdInitialize; context 7 must be refused.
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, RdExtract(raw.data(), 300, 300, 500, tpt.data(), &size, 7));
}

TEST_F(ExtractApiTest, BlankImageIsLowQuality) {
  std::vector<unsigned char> white(300 * 300, 255);
  // An all-white image must be refused for quality rather than as a failed extraction.
  EXPECT_EQ(RD_ERROR_LOW_QUALITY, RdExtract(white.data(), 300, 300, 500, tpt.data(), &size, 0));
}

// Every image of one FVC folder: RdExtract, then RdExtractEx in one format
// (taking the formats in turn), and RdConvertTemplate of the first template
// into every format, each read back.
struct FolderTotals {
  int images = 0;
  int classes[3] = {0, 0, 0};
  int64_t minutiae = 0;
};

void extractFolder(const std::string& dir, int res, FolderTotals* totals) {
  // Image i is file (101 + i / 8)_(1 + i % 8): i = 0 gives 101_1, i = 9 gives 102_2, i = 79 gives
  // 110_8.
  for (int i = 0; i < 80; i += kImageStride) {
    const std::string name =
        dir + "/" + std::to_string(101 + i / 8) + "_" + std::to_string(1 + i % 8) + ".pgm";
    const auto image = readPgm(name);
    ASSERT_TRUE(image.has_value()) << name;
    std::vector<unsigned char> first(20000);
    int firstSize = static_cast<int>(first.size());
    const int quality = RdExtract(image->pixels.data(), image->width, image->height, res,
                                  first.data(), &firstSize, 0);
    // The quality class, 0 to 2, indexes totals->classes, so any other value must stop the test
    // first.
    ASSERT_GE(quality, 0) << name;
    ASSERT_LE(quality, 2) << name;
    ++totals->images;
    ++totals->classes[quality];
    RdTemplate stored;
    // Reads only the firstSize bytes the extraction reported, not the whole 20000-byte buffer.
    ASSERT_NE(nullptr, stored.deserializeBounded(ByteView(first.data(), firstSize))) << name;
    totals->minutiae += stored.minutiaCount;

    const int format = kFormats[i % 7];
    std::vector<unsigned char> ex(20000);
    int exSize = static_cast<int>(ex.size());
    const int exQuality = RdExtractEx(image->pixels.data(), image->width, image->height, res,
                                      ex.data(), &exSize, 0, format);
    for (const int f : kFormats) {
      std::vector<unsigned char> converted(20000);
      int convertedSize = static_cast<int>(converted.size());
      // Public format 0 is serialised as internal 1 and 100 as 99; every other code is used as it
      // is.
      const int internal = f == 0 ? 1 : f == 100 ? 99 : f;
      int probe = static_cast<int>(converted.size());
      ASSERT_NE(nullptr, stored.serializaFormato(converted.data(), &probe, internal))
          << name << " format " << f;
      const int converted_ok =
          RdConvertTemplate(first.data(), converted.data(), &convertedSize, 0, f);
      ASSERT_EQ(RD_OK, converted_ok) << name << " format " << f;
      std::vector<unsigned char> back(20000);
      int backSize = static_cast<int>(back.size());
      // Every converted template must convert back to format 1.
      EXPECT_EQ(RD_OK, RdConvertTemplate(converted.data(), back.data(), &backSize, 0, 1))
          << name << " format " << f;
      // Only for the format this image's RdExtractEx used: its quality must equal RdExtract's, and
      // its template must also convert to format 1.
      if (f == format) {
        EXPECT_EQ(quality, exQuality) << name << " format " << f;
        int againSize = static_cast<int>(back.size());
        EXPECT_EQ(RD_OK, RdConvertTemplate(ex.data(), back.data(), &againSize, 0, 1))
            << name << " format " << f;
      }
    }
  }
}

TEST_F(ExtractApiTest, EveryFvcImageGivesReadableTemplates) {
  RIDGEL_REQUIRE_DATA(db1, "fvc2002/DB1_B");
  RIDGEL_REQUIRE_DATA(db2, "fvc2002/DB2_B");
  for (const auto& [dir, res] : {std::pair<std::string, int>{db1, 500}, {db2, 569}}) {
    FolderTotals totals;
    extractFolder(dir, res, &totals);
    // The mean is given as 0 when no image was counted, so there is no division by zero.
    std::printf("%s: %d images, quality classes %d / %d / %d, mean minutiae %.1f\n",
                dir.c_str(), totals.images, totals.classes[0], totals.classes[1],
                totals.classes[2],
                totals.images == 0 ? 0.0 : static_cast<double>(totals.minutiae) / totals.images);
  }
}

}  // namespace
}  // namespace ridgel::test
