// Every DB1_B template taken through every ordered pair of the public
// formats and back, pass after pass: after the first pass the bytes stay the
// same, so a record can be rewritten, directly or through another format,
// as often as a caller likes without its minutiae drifting.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/library_fixture.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr int kFormats[] = {RD_TEMPLATE_FORMAT1, RD_TEMPLATE_FORMAT2, RD_TEMPLATE_FORMAT3,
                            RD_TEMPLATE_CLASSIC, RD_TEMPLATE_ISO,     RD_TEMPLATE_ANSI};
constexpr int kPasses = 4;

class FormatRoundTripsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

// `in` rewritten in `format` on context 0; empty when the conversion fails.
std::vector<uint8_t> convert(const std::vector<uint8_t>& in, int format) {
  std::vector<uint8_t> out(1 << 16);
  int size = static_cast<int>(out.size());
  if (RdConvertTemplate(in.data(), out.data(), &size, 0, format) != RD_OK) return {};
  out.resize(static_cast<size_t>(size));
  return out;
}

TEST_F(FormatRoundTripsTest, EveryPairOfFormatsSettlesAfterTheFirstPass) {
  RIDGEL_REQUIRE_DATA(dir, "fvc2002/DB1_B");
  // Sanitizer builds check every eighth image to keep the run short.
  const int stride = kSanitizerBuild ? 8 : 1;
  int roundTrips = 0;
  int changing = 0;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      if (((finger - 101) * 8 + impression - 1) % stride != 0) continue;
      const std::string name = std::to_string(finger) + "_" + std::to_string(impression);
      const auto image = readPgm(dir + "/" + name + ".pgm");
      ASSERT_TRUE(image.has_value()) << name;
      for (const int home : kFormats) {
        std::vector<uint8_t> record(1 << 16);
        int size = static_cast<int>(record.size());
        ASSERT_GE(RdExtractEx(image->pixels.data(), image->width, image->height, 500,
                              record.data(), &size, 0, home),
                  0)
            << name << " " << home;
        record.resize(static_cast<size_t>(size));
        for (const int via : kFormats) {
          std::vector<uint8_t> first;
          std::vector<uint8_t> bytes = record;
          bool changed = false;
          for (int pass = 1; pass <= kPasses; ++pass) {
            bytes = convert(convert(bytes, via), home);
            ASSERT_FALSE(bytes.empty()) << name << " " << home << " via " << via << " pass " << pass;
            if (pass == 1) {
              first = bytes;
            } else if (bytes != first) {
              changed = true;
            }
          }
          ++roundTrips;
          if (changed) {
            ++changing;
            ADD_FAILURE() << name << ": " << home << " via " << via << " changes after the first pass";
          }
        }
      }
    }
  }
  std::printf("%d of %d round trips change after the first pass\n", changing, roundTrips);
  EXPECT_EQ(0, changing);
}

}  // namespace
}  // namespace ridgel::test
