// The front end's code maps, one table per source.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "frontend/context/code_maps.h"

namespace ridgel {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

void expectMap(int (*map)(int), const Pairs& table) {
  for (const auto& [in, out] : table) EXPECT_EQ(out, map(in)) << "input " << in;
}

// Only input 1 maps to 0 and only -5 maps to -115. Every other input tried, whether positive, zero
// or negative, falls through to -108.
TEST(CodeMaps, Extractor) { expectMap(mapExtractResult, {{1, 0}, {-5, -115}, {0, -108}, {2, -108}, {-1, -108}}); }

TEST(CodeMaps, PublicFormat) {
  // Inputs 0 and 1 both give 1. Inputs 2, 3, 200 and 201 pass through unchanged, and 100 becomes
  // 99. The gap 4..99 and the outer neighbours -1 and 202 all give -208.
  expectMap(mapPublicFormat, {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {100, 99}, {200, 200}, {201, 201},
                              {4, -208}, {5, -208}, {99, -208}, {-1, -208}, {202, -208}});
}

TEST(CodeMaps, Matcher) {
  // Input 2 becomes 1, and 1 and 0 both become 0. Input -1 becomes -8, while -5, -7 and -107 pass
  // through unchanged. Everything else tried, including 3 and -8 itself, gives -113.
  expectMap(mapMatcherResult, {{2, 1}, {1, 0}, {0, 0}, {-1, -8}, {-5, -5}, {-7, -7},
                               {-107, -107}, {-2, -113}, {3, -113}, {-8, -113}});
}

TEST(CodeMaps, Consolidation) {
  expectMap(mapConsolidateResult, {{0, 0}, {12, 12}, {-1, 0}, {-3, -114}, {-2, -113}, {-9, -113}});
}

// -114 only when the needed capacity exceeds the one given; a template the
// format cannot hold (needed 0) gets the caller's code for it.
TEST(CodeMaps, WriteFailure) {
  // With needed 0, the third argument comes back as given whatever the capacity: -208 here with
  // capacity 65536, and -115 on the next line with capacity 0.
  EXPECT_EQ(-208, mapWriteFailure(0, 1 << 16, -208));
  EXPECT_EQ(-115, mapWriteFailure(0, 0, -115));
  EXPECT_EQ(-114, mapWriteFailure(22, 21, -208));
  // A negative capacity counts as less than the 22 needed, so it gives -114 as 21 does.
  EXPECT_EQ(-114, mapWriteFailure(22, -1, -208));
  // A capacity equal to the need is no shortfall, so the result drops to -113 rather than -114.
  EXPECT_EQ(-113, mapWriteFailure(22, 22, -208));
}

TEST(CodeMaps, CaptureStartStop) {
  expectMap(mapCaptureResult, {{0, 0}, {-14, -8}, {-13, -201}, {-10, -107}, {-4, -204}, {-2, -7},
                               {-1, -113}, {-6, -113}, {-12, -113}, {5, -113}});
}

TEST(CodeMaps, FileLoad) {
  expectMap(mapFileLoadResult, {{0, 0}, {-14, -207}, {-13, -201}, {-10, -107}, {-6, -208},
                                {-4, -204}, {-2, -7}, {-1, -113}, {-12, -113}});
}

TEST(CodeMaps, QualityClass) {
  // The table checks both sides of each step: 19 and 20, then 59 and 60. The casts of -128 and 127
  // cover both ends of signed char.
  const Pairs table = {{-128, 0}, {0, 0}, {19, 0}, {20, 1}, {59, 1}, {60, 2}, {100, 2}, {127, 2}};
  for (const auto& [q, cls] : table) EXPECT_EQ(cls, qualityClass(static_cast<signed char>(q))) << q;
}

TEST(CodeMaps, EnrollmentClass) {
  // Each row gives the three inputs and the expected class. Several rows differ from a neighbour
  // by one in a single input, as {9,50,119} and {9,50,120} or {10,70,140} and {10,69,140}, so a
  // threshold shift shows up.
  const struct {
    int r, q, cov, cls;
  } cases[] = {
      {10, 9, 200, 0},  {2, 80, 200, 0},  {3, 10, 200, 1},  {10, 39, 200, 1},
      {9, 50, 119, 1},  {9, 50, 120, 2},  {10, 50, 100, 2}, {10, 70, 140, 3},
      {10, 69, 140, 2}, {10, 70, 139, 2}, {9, 80, 150, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cls, enrollmentClass(c.r, c.q, c.cov)) << c.r << " " << c.q << " " << c.cov;
  }
}

}  // namespace
}  // namespace ridgel
