// The templates of all 160 FVC2002 "B" images (DB1_B at 500 dpi, DB2_B at
// 569 dpi) through RdExtract, compared with checksums of the templates the
// extractor wrote before its speed work: any change in the maps, the binary
// image, the minutiae or the quality shows up here as a changed template.
//
// To list the current checksums (after a deliberate change of results), run
// with RIDGEL_PRINT_TEMPLATE_CHECKSUMS=1 and paste the printed table below.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "features/extract/detection_fixtures.h"
#include "features/extract/fvc_template_checksums.h"
#include "frontend/library_fixture.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// Sanitizer builds check every eighth image to keep the run short.
constexpr int kImageStride = kSanitizerBuild ? 8 : 1;

class FvcTemplateChecksumTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

TEST_F(FvcTemplateChecksumTest, TemplatesMatchTheRecordedChecksums) {
  RIDGEL_REQUIRE_DATA(data, "fvc2002");
  const bool print = std::getenv("RIDGEL_PRINT_TEMPLATE_CHECKSUMS") != nullptr;
  int checked = 0;
  for (std::size_t i = 0; i < std::size(kFvcTemplateChecksums); ++i) {
    const FvcTemplateChecksum& expected = kFvcTemplateChecksums[i];
    if (!print && static_cast<int>(i % 80) % kImageStride != 0) continue;
    const std::string set(expected.image.substr(0, 5));
    const int res = set == "DB1_B" ? 500 : 569;
    const auto image = readPgm(data + "/" + std::string(expected.image) + ".pgm");
    ASSERT_TRUE(image.has_value()) << expected.image;
    std::vector<unsigned char> tpt(20000);
    int size = static_cast<int>(tpt.size());
    const int quality =
        RdExtract(image->pixels.data(), image->width, image->height, res, tpt.data(), &size, 0);
    const uint64_t checksum = quality >= 0 ? templateChecksum(tpt.data(), size) : 0;
    if (print) {
      std::printf("    {\"%s\", %d, %d, 0x%016" PRIx64 "ull},\n", std::string(expected.image).c_str(),
                  quality, quality >= 0 ? size : 0, checksum);
    }
    EXPECT_EQ(expected.quality, quality) << expected.image;
    if (quality >= 0) {
      EXPECT_EQ(expected.size, size) << expected.image;
      EXPECT_EQ(expected.checksum, checksum) << expected.image;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace ridgel::test
