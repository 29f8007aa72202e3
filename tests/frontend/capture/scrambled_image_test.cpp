// The keystream generator and the unscrambling of marked sample images.
#include "frontend/capture/scrambled_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "frontend/capture/bmp_reader.h"
#include "frontend/capture/capture_fixtures.h"
#include "frontend/capture/isaac.h"

namespace ridgel {
namespace {

// With an all-zero seed, the first block's first, second and last words and the first word after
// one more generate must equal fixed expected words.
TEST(Isaac, ZeroSeedGivesThePublishedResults) {
  Isaac generator(std::array<uint32_t, 256>{});
  EXPECT_EQ(generator.results()[0], 0xe76dd339u);
  EXPECT_EQ(generator.results()[1], 0xd91aa738u);
  EXPECT_EQ(generator.results()[255], 0x182600f3u);
  generator.generate();
  EXPECT_EQ(generator.results()[0], 0xf650e4c8u);
}

// Decodes a BMP as grey and copies width * height bytes before freeing the decoder's buffer. An
// empty vector stands for a failed read.
std::vector<uint8_t> readGrey(const std::string& path, int* width, int* height) {
  std::istringstream in(test::readWholeFile(path));
  unsigned char* pixels = nullptr;
  float xDpi = 0, yDpi = 0;
  EXPECT_EQ(readBmp(in, BmpPixelMode::kGrey, &pixels, width, height, &xDpi, &yDpi), 0) << path;
  std::vector<uint8_t> out;
  if (pixels != nullptr) out.assign(pixels, pixels + *width * *height);
  std::free(pixels);
  return out;
}

// The 37 x 23 fixture must differ from its plain source before unscrambling and match it
// afterwards, with the marker's place taken into account.
TEST(ScrambledImage, FixtureFromTheScramblingToolUnscramblesToItsOriginal) {
  int w = 0, h = 0;
  std::vector<uint8_t> original = readGrey(test::captureFixture("sample_plain.bmp"), &w, &h);
  std::vector<uint8_t> scrambled = readGrey(test::captureFixture("sample_scrambled.bmp"), &w, &h);
  ASSERT_EQ(original.size(), 37u * 23u);
  ASSERT_EQ(scrambled.size(), original.size());
  EXPECT_NE(scrambled, original);
  ASSERT_TRUE(isScrambledImage(scrambled.data(), scrambled.size()));
  EXPECT_TRUE(unscrambleImage(scrambled.data(), scrambled.size()));
  // The marker's place takes the value of byte 15.
  std::fill(original.begin(), original.begin() + 15, original[15]);
  EXPECT_EQ(scrambled, original);
}

// A seeded generator (seed 7) makes the unmarked buffer the same on every run; unscrambleImage
// must answer false and leave every byte as it was.
TEST(ScrambledImage, UnmarkedAndShortBuffersPassUnchanged) {
  std::vector<uint8_t> image(640 * 480);
  std::mt19937 random(7);
  for (uint8_t& b : image) b = static_cast<uint8_t>(random());
  const std::vector<uint8_t> before = image;
  EXPECT_FALSE(unscrambleImage(image.data(), image.size()));
  EXPECT_EQ(image, before);

  std::vector<uint8_t> marked(scrambleMarker().begin(), scrambleMarker().end());
  EXPECT_FALSE(unscrambleImage(marked.data(), marked.size()));  // 15 bytes
}

// A marked 640 x 480 image of 0x33 is accepted. Its first 15 bytes then equal byte 15, and its
// last four bytes stay 0x33.
TEST(ScrambledImage, MarkedImageKeepsItsTailAndFillsTheMarkerPlace) {
  std::vector<uint8_t> image(640 * 480, 0x33);
  std::copy(scrambleMarker().begin(), scrambleMarker().end(), image.begin());
  ASSERT_TRUE(unscrambleImage(image.data(), image.size()));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(image[i], image[15]);
  // The word at size - 4 is not part of the keystream's reach.
  for (std::size_t i = image.size() - 4; i < image.size(); ++i) EXPECT_EQ(image[i], 0x33);
}

// For sizes 16 to 40, the bytes from the first multiple of four at or past size - 4 stay as they
// were. For size 21, untouched = (17 + 3) / 4 * 4 = 20, so byte 20 is checked. For size 16 it is
// 12, raised to 16, so nothing is checked.
TEST(ScrambledImage, WordsStopBeforeTheLastFourBytesForEverySize) {
  for (std::size_t size = 16; size <= 40; ++size) {
    std::vector<uint8_t> image(size, 0xAB);  // exactly sized: no slack to read into
    std::copy(scrambleMarker().begin(), scrambleMarker().end(), image.begin());
    ASSERT_TRUE(unscrambleImage(image.data(), image.size()));
    // Bytes from the first offset 4k >= size - 4 on stay as they were.
    const std::size_t untouched = (size - 4 + 3) / 4 * 4;
    for (std::size_t i = std::max<std::size_t>(untouched, 16); i < size; ++i) {
      EXPECT_EQ(image[i], 0xAB) << "size " << size << " byte " << i;
    }
  }
}

}  // namespace
}  // namespace ridgel
