// Self-location: the map line parser, folder derivation and the folder of
// the file that holds this code.
#include "frontend/capture/self_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace ridgel {
namespace {

TEST(SelfLocation, FolderOfAPath) {
  EXPECT_EQ(folderOfPath("/opt/x/lib/libA.so"), "/opt/x/lib");
  EXPECT_EQ(folderOfPath("/opt/x//libA.so"), "/opt/x");
  EXPECT_EQ(folderOfPath("/libA.so"), "/");
  EXPECT_EQ(folderOfPath("libA.so"), ".");
}

TEST(SelfLocation, MapLinesMatchExecutableFileMappingsHoldingTheAddress) {
  const std::string line =
      "7f1234560000-7f1234580000 r-xp 00002000 08:01 131 /opt/x/lib/libA.so\n";
  EXPECT_EQ(mappedFileHolding(line, 0x7f1234560000ull), "/opt/x/lib/libA.so");
  EXPECT_EQ(mappedFileHolding(line, 0x7f123457ffffull), "/opt/x/lib/libA.so");
  EXPECT_EQ(mappedFileHolding(line, 0x7f1234580000ull), "");  // end excluded
  EXPECT_EQ(mappedFileHolding(line, 0x7f123455ffffull), "");
  EXPECT_EQ(mappedFileHolding(
                "7f1234560000-7f1234580000 r-xp 00002000 08:01 131 /opt/x/libA.so (deleted)",
                0x7f1234570000ull),
            "/opt/x/libA.so");
  // Read-only data, anonymous mappings and ranges of unequal width do not count.
  EXPECT_EQ(mappedFileHolding("7f1234560000-7f1234580000 r--p 0 08:01 131 /opt/x/libA.so",
                              0x7f1234570000ull),
            "");
  EXPECT_EQ(mappedFileHolding("7f1234560000-7f1234580000 r-xp 0 00:00 0 [vdso]", 0x7f1234570000ull), "");
  EXPECT_EQ(mappedFileHolding("1000-7f1234580000 r-xp 0 08:01 131 /opt/x/libA.so", 0x2000ull), "");
  EXPECT_EQ(mappedFileHolding("ffffffffff600000-ffffffffff601000 r-xp 0 08:01 1 /v", 0xffffffffff600800ull), "/v");
}

TEST(SelfLocation, FindsTheRealFolderOfTheFileHoldingThisCode) {
  // In this test program the code is linked into the executable itself.
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string exePath(exe, static_cast<std::size_t>(n));
  ASSERT_TRUE(locateLibrary());
  EXPECT_EQ(locatedPath(), exePath);
  EXPECT_EQ(libraryFolder(), folderOfPath(exePath));
  EXPECT_NE(libraryFolder(), ".");
  ASSERT_TRUE(locateExecutable());
  EXPECT_EQ(folderOf("."), folderOfPath(exePath));
}

}  // namespace
}  // namespace ridgel
