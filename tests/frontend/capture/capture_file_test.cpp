// The "File" capture device: size limits, resolutions, file types and the
// callbacks it needs.
#include "frontend/capture/capture_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/capture/bmp_test_files.h"
#include "frontend/capture/capture_fixtures.h"

namespace ridgel {
namespace {

// Holds one image callback's arguments, with the pixels copied one byte per pixel so that tests
// can compare them after loadImage has returned.
struct Delivery {
  std::string id;
  int width = 0, height = 0, resX = 0, resY = 0;
  std::vector<uint8_t> pixels;
};
// These are file-level because the callbacks are plain function pointers with no context to carry
// state; SetUp clears both before each test.
std::vector<Delivery> deliveries;
std::vector<std::pair<std::string, int>> statusEvents;

// The width times height product is taken in std::size_t before the copy, so 1280 by 1280 gives
// 1,638,400 bytes.
void onImage(const char* id, int width, int height, const unsigned char* raw, int resX, int resY) {
  deliveries.push_back({id, width, height, resX, resY,
                        std::vector<uint8_t>(raw, raw + static_cast<std::size_t>(width) * height)});
}
void onStatus(const char* id, int event) { statusEvents.emplace_back(id, event); }

class FileDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    deliveries.clear();
    statusEvents.clear();
    // Loads need an image callback on "File"; once stopCapture clears it, a load answers -12 and
    // delivers nothing.
    ASSERT_EQ(device_.startCapture("File", nullptr, onImage, 0), 0);
  }
  // Writes a grey BMP of the known pattern; a dpi of 0 gives a file that carries no resolution of
  // its own.
  std::string writeGrey(const std::string& name, int width, int height, float dpi) {
    const std::string path = folder_.file(name);
    test::writeWholeFile(path, test::greyBmp(test::greyPattern(width, height), width, height, false, dpi));
    return path;
  }

  // 1280 by 1280 is the largest image the tests see delivered; one more column is refused.
  RdCaptureFile device_{1280, 1280};
  test::TempFolder folder_;
};

TEST_F(FileDevice, DeliversImagesUpToTheMaximumSize) {
  EXPECT_EQ(device_.loadImage(writeGrey("big.bmp", 1280, 1280, 500).c_str(), -1, -1), 0);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].id, "File");
  EXPECT_EQ(deliveries[0].width, 1280);
  EXPECT_EQ(deliveries[0].height, 1280);
  EXPECT_EQ(deliveries[0].pixels, test::greyPattern(1280, 1280));

  // A 1281-wide file answers -1 and adds no delivery.
  EXPECT_EQ(device_.loadImage(writeGrey("wide.bmp", 1281, 100, 500).c_str(), -1, -1), -1);
  EXPECT_EQ(deliveries.size(), 1u);
}

TEST_F(FileDevice, ResolutionComesFromTheFileOnlyWhenAskedFor) {
  const std::string at500 = writeGrey("500.bmp", 20, 20, 500);
  const std::string none = writeGrey("none.bmp", 20, 20, 0);
  struct Case {
    const std::string* path;
    int res;
    int expected;
  };
  // A res of -1 takes the file's own value: 500 from at500, and -1 from none; an explicit 250 or
  // 500 overrides the file.
  const Case cases[] = {{&at500, -1, 500}, {&at500, 250, 250}, {&none, -1, -1}, {&none, 500, 500}};
  for (const Case& c : cases) {
    deliveries.clear();
    ASSERT_EQ(device_.loadImage(c.path->c_str(), c.res, c.res), 0);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].resX, c.expected) << *c.path << " " << c.res;
    EXPECT_EQ(deliveries[0].resY, c.expected);
  }
}

TEST_F(FileDevice, RefusesWhatIsNotAReadableBmpFile) {
  const std::string jpeg = folder_.file("a.jpg");
  // A file that is not BMP answers -6, while a damaged or missing BMP answers -1 and a null path
  // answers -14.
  test::writeWholeFile(jpeg, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 14));
  const std::string broken = folder_.file("broken.bmp");
  // Only the first 1100 bytes of a valid 20 by 20 BMP are kept.
  test::writeWholeFile(broken, test::greyBmp(test::greyPattern(20, 20), 20, 20).substr(0, 1100));
  EXPECT_EQ(device_.loadImage(jpeg.c_str(), -1, -1), -6);
  EXPECT_EQ(device_.loadImage(broken.c_str(), -1, -1), -1);
  EXPECT_EQ(device_.loadImage(folder_.file("missing.bmp").c_str(), -1, -1), -1);
  EXPECT_EQ(device_.loadImage(nullptr, -1, -1), -14);
  EXPECT_TRUE(deliveries.empty());
}

TEST_F(FileDevice, StopClearsTheCallbackSoLoadingGivesMinus12) {
  const std::string path = writeGrey("a.bmp", 20, 20, 500);
  EXPECT_EQ(device_.stopCapture("File"), 0);
  EXPECT_EQ(device_.loadImage(path.c_str(), -1, -1), -12);
  EXPECT_TRUE(deliveries.empty());
}

TEST_F(FileDevice, InitializeAnnouncesTheSensorAndReservedSlotsAreUnsupported) {
  // A null status callback answers -1; with onStatus, exactly one event, 21, is reported for
  // "File".
  EXPECT_EQ(device_.initialize(nullptr), -1);
  EXPECT_EQ(device_.initialize(onStatus), 0);
  ASSERT_EQ(statusEvents.size(), 1u);
  EXPECT_EQ(statusEvents[0], std::make_pair(std::string("File"), 21));
  RdCaptureBase& base = device_;
  EXPECT_STREQ(base.getName(), "File");
  EXPECT_EQ(base.finalize(), 0);
  // The reserved slots and getSensorOption answer -6, the same code as a file that is not BMP.
  unsigned char option = 0;
  EXPECT_EQ(base.reserved8("File"), -6);
  EXPECT_EQ(base.getSensorOption("File", &option), -6);
  EXPECT_EQ(base.reserved22("File", nullptr, nullptr), -6);
}

}  // namespace
}  // namespace ridgel
