// The tools' image readers (PGM, 8-bit BMP) on good and damaged files, and
// FVC-style sample names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "common/grey_image.h"
#include "common/sample_files.h"
#include "support/temp_folder.h"

namespace ridgel::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pgm(const std::string& header, const Bytes& pixels) {
  Bytes b(header.begin(), header.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

void putU16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  if (!bytes.empty()) {
    EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f)) << path;
  }
  std::fclose(f);
}

// An 8-bit BMP of width x height whose palette entry i is grey 255 - i and
// whose pixel (x, y) holds index 10 * y + x.
Bytes bmp(int width, int height, bool topDown) {
  const int stride = (width + 3) & ~3;
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  Bytes b(offset + static_cast<std::size_t>(stride) * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  putU32(b, 2, static_cast<std::uint32_t>(b.size()));
  putU32(b, 10, offset);
  putU32(b, 14, 40);
  putU32(b, 18, static_cast<std::uint32_t>(width));
  putU32(b, 22, static_cast<std::uint32_t>(topDown ? -height : height));
  putU16(b, 26, 1);
  putU16(b, 28, 8);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) b[54 + 4 * i + c] = static_cast<std::uint8_t>(255 - i);
  }
  for (int y = 0; y < height; ++y) {
    const int fileRow = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) b[offset + static_cast<std::size_t>(fileRow) * stride + x] = static_cast<std::uint8_t>(10 * y + x);
  }
  return b;
}

TEST(GreyImage, ReadsPgmWithCommentsAndScalesMaxval) {
  GreyImage img;
  std::string error;
  const Bytes file = pgm("P5\n# made by hand\n3 2\n# max\n127\n", {0, 127, 63, 1, 2, 200});
  ASSERT_TRUE(decodePgm(file.data(), file.size(), &img, &error)) << error;
  EXPECT_EQ(3, img.width);
  EXPECT_EQ(2, img.height);
  EXPECT_EQ((Bytes{0, 255, 126, 2, 4, 255}), img.pixels);
}

TEST(GreyImage, RejectsDamagedPgmWithItsReason) {
  const char* const kTooLarge = "larger than the tool accepts (16384 pixels a side at most)";
  struct Case {
    const char* name;
    Bytes file;
    std::string error;
  };
  const Case cases[] = {
      {"truncated pixels", pgm("P5 4 4 255\n", Bytes(15, 1)), "PGM pixel data truncated"},
      {"no size", pgm("P5\n", {}), "PGM header truncated or malformed"},
      {"sixteen bit", pgm("P5 1 1 65535\n", {0, 0}), "PGM maxval must be 1..255 (8-bit only)"},
      {"zero width", pgm("P5 0 4 255\n", {}), "image has no pixels"},
      {"huge", pgm("P5 100000 100000 255\n", Bytes(16, 0)), std::string("image of 100000x100000 pixels: ") + kTooLarge},
      // Well formed, however large: the limit is named.
      {"sides of 10^8", pgm("P5\n100000000 100000000\n255\n", {}),
       std::string("image of 100000000x100000000 pixels: ") + kTooLarge},
      {"side of 30 digits", pgm("P5 123456789012345678901234567890 2 255\n", {}),
       std::string("image of 12345678901234567890...x2 pixels: ") + kTooLarge},
      {"ascii pgm", pgm("P2 1 1 255\n1\n", {}), "not a binary PGM (P5)"},
      {"no separator", pgm("P5 1 1 255", {}), "PGM header not followed by white space"},
  };
  for (const Case& c : cases) {
    GreyImage img;
    std::string error;
    EXPECT_FALSE(decodePgm(c.file.data(), c.file.size(), &img, &error)) << c.name;
    EXPECT_EQ(c.error, error) << c.name;
  }
}

TEST(GreyImage, ReadsBottomUpAndTopDownBmpThroughThePalette) {
  for (bool topDown : {false, true}) {
    const Bytes file = bmp(5, 3, topDown);
    GreyImage img;
    std::string error;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), &img, &error)) << error;
    ASSERT_EQ(5, img.width);
    ASSERT_EQ(3, img.height);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(255 - (10 * y + x), img.at(x, y)) << topDown << " " << x << "," << y;
    }
  }
}

TEST(GreyImage, RejectsDamagedBmp) {
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
  };
  const Case cases[] = {
      {"truncated pixels", [](Bytes& b) { b.resize(b.size() - 4); }},  // last row short by one
      {"truncated header", [](Bytes& b) { b.resize(30); }},
      {"24-bit", [](Bytes& b) { putU16(b, 28, 24); }},
      {"compressed", [](Bytes& b) { putU32(b, 30, 1); }},
      {"pixels past the end", [](Bytes& b) { putU32(b, 10, 0xFFFFFF00u); }},
      {"pixels inside the header", [](Bytes& b) { putU32(b, 10, 20); }},
      {"palette too large", [](Bytes& b) { putU32(b, 46, 300); }},
      {"negative width", [](Bytes& b) { putU32(b, 18, static_cast<std::uint32_t>(-5)); }},
      {"huge height", [](Bytes& b) { putU32(b, 22, 0x7FFFFFFFu); }},
      {"small info header", [](Bytes& b) { putU32(b, 14, 12); }},
  };
  for (const Case& c : cases) {
    Bytes file = bmp(5, 3, false);
    c.damage(file);
    GreyImage img;
    std::string error;
    EXPECT_FALSE(decodeBmp(file.data(), file.size(), &img, &error)) << c.name;
  }
}

TEST(GreyImage, BmpOfNegativeWidthHasAnInvalidWidth) {
  Bytes file = bmp(5, 3, false);
  putU32(file, 18, static_cast<std::uint32_t>(-5));
  GreyImage img;
  std::string error;
  EXPECT_FALSE(decodeBmp(file.data(), file.size(), &img, &error));
  EXPECT_EQ("invalid BMP width -5", error);
}

// A file far larger than the tools read whose header is refused: refused
// for its header, from its first bytes, before the file's size matters.
TEST(GreyImage, ImageFileRefusedFromItsHeader) {
  const test::TempFolder folder;
  Bytes bmpHeader = bmp(5, 3, false);
  putU32(bmpHeader, 18, 30000);
  putU32(bmpHeader, 22, 30000);
  const std::string kTooLarge = "image of 30000x30000 pixels: larger than the tool accepts (16384 pixels a side at most)";
  const std::vector<std::pair<const char*, Bytes>> headers = {
      {"big.pgm", pgm("P5\n30000 30000\n255\n", {})},
      {"big.bmp", bmpHeader},
  };
  for (const auto& [name, header] : headers) {
    const std::string path = folder.file(name);
    ASSERT_NO_FATAL_FAILURE(writeFile(path, header));
    // 900 MB, most of it a hole that takes no room on disk.
    ASSERT_EQ(0, truncate(path.c_str(), 900 << 20)) << path;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(readImageFileBytes(path, 1 << 20, &bytes, &error)) << name;
    EXPECT_EQ(path + ": " + kTooLarge, error) << name;
    GreyImage img;
    EXPECT_FALSE(loadImageFile(path, &img, &error)) << name;
    EXPECT_EQ(path + ": " + kTooLarge, error) << name;
  }
  // Files longer than the first bytes looked at are read whole.
  const std::vector<std::pair<const char*, Bytes>> whole = {
      {"whole.pgm", pgm("P5 300 300 255\n", Bytes(300 * 300, 7))},
      {"whole.bmp", bmp(300, 300, true)},
  };
  for (const auto& [name, file] : whole) {
    const std::string path = folder.file(name);
    ASSERT_NO_FATAL_FAILURE(writeFile(path, file));
    GreyImage img;
    std::string error;
    EXPECT_TRUE(loadImageFile(path, &img, &error)) << name << ": " << error;
    EXPECT_EQ(300, img.height) << name;
  }
}

// Bytes the process has read from files so far; -1 where the system does not say.
std::int64_t bytesReadSoFar() {
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (f == nullptr) return -1;
  std::int64_t value = -1;
  char line[128];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "rchar: %" SCNd64, &value) == 1) break;
  }
  std::fclose(f);
  return value;
}

// Files of 300 MB, most of them holes, named like prints: the first bytes
// decide. What is no image, or a header that does not end within its first
// 4 KiB, is refused at once; an image is read to the end of the pixels its
// header names and no further.
TEST(GreyImage, ImageFileReadNoFurtherThanItsHeaderSays) {
  const test::TempFolder folder;
  Bytes farBmp = bmp(5, 3, false);
  putU32(farBmp, 10, 0xFFFFFF00u);  // pixels at 4 GiB
  // Pixels of a 300 x 300 image 200 MiB into the file: zeros, past the palette and a gap the reader skips.
  Bytes gapBmp = bmp(300, 300, false);
  gapBmp.resize(14 + 40 + 256 * 4);
  putU32(gapBmp, 10, 200u << 20);
  const std::string longComment = "P5\n#" + std::string(5000, 'x') + "\n300 300\n255\n";
  const std::string kNotWithin = "PGM header truncated or malformed (the header does not end within the first 4096 bytes)";
  struct Case {
    const char* name;
    Bytes start;  // followed by zeros up to 300 MB
    const char* error;  // null: read
  };
  const std::vector<Case> cases = {
      {"zeros.pgm", {}, "neither a binary PGM nor a BMP file"},
      {"comment.pgm", pgm("P5\n#", {}), kNotWithin.c_str()},
      {"long_comment.pgm", pgm(longComment, Bytes(300 * 300, 7)), kNotWithin.c_str()},
      {"far.bmp", farBmp,
       "BMP header places its palette or pixels beyond the first 257 MiB of the file, which is all the tool reads"},
      {"image.pgm", pgm("P5\n# a comment\n300 300\n255\n", Bytes(300 * 300, 7)), nullptr},
      {"image.bmp", bmp(300, 300, false), nullptr},
      {"gap.bmp", gapBmp, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = folder.file(c.name);
    ASSERT_NO_FATAL_FAILURE(writeFile(path, c.start));
    ASSERT_EQ(0, truncate(path.c_str(), 300 << 20)) << path;
    const std::int64_t before = bytesReadSoFar();
    GreyImage img;
    std::string error;
    const bool loaded = loadImageFile(path, &img, &error);
    const std::int64_t read = bytesReadSoFar() - before;
    if (c.error == nullptr) {
      EXPECT_TRUE(loaded) << c.name << ": " << error;
      EXPECT_EQ(300, img.width) << c.name;
    } else {
      EXPECT_FALSE(loaded) << c.name;
      EXPECT_EQ(path + ": " + c.error, error) << c.name;
    }
    if (before >= 0) {
      EXPECT_LT(read, 1 << 20) << c.name;
    }
  }
  // The pixels after a gap are the image's, with the rest of the file as it was.
  Bytes far = bmp(5, 3, false);
  const std::size_t pixelStart = 14 + 40 + 256 * 4;
  Bytes gapped(far.begin(), far.begin() + pixelStart);
  gapped.resize(pixelStart + (1u << 20), 0xEE);
  gapped.insert(gapped.end(), far.begin() + pixelStart, far.end());
  putU32(gapped, 10, static_cast<std::uint32_t>(pixelStart + (1u << 20)));
  const std::string gappedPath = folder.file("gapped.bmp");
  ASSERT_NO_FATAL_FAILURE(writeFile(gappedPath, gapped));
  GreyImage gappedImage, expected;
  std::string gapError;
  ASSERT_TRUE(loadImageFile(gappedPath, &gappedImage, &gapError)) << gapError;
  ASSERT_TRUE(decodeBmp(far.data(), far.size(), &expected, &gapError)) << gapError;
  EXPECT_EQ(expected.pixels, gappedImage.pixels);
  std::vector<std::uint8_t> gappedBytes;
  ASSERT_TRUE(readImageFileBytes(gappedPath, 1, &gappedBytes, &gapError)) << gapError;
  EXPECT_LT(gappedBytes.size(), far.size() + 64);
  // A caller that also takes other files (a template) gets no more of such
  // a file than it asks for.
  const std::string path = folder.file("zeros.pgm");
  const std::int64_t before = bytesReadSoFar();
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(readImageFileBytes(path, 5000, &bytes, &error)) << error;
  EXPECT_EQ(bytes.size(), 5000u);
  if (before >= 0) {
    EXPECT_LT(bytesReadSoFar() - before, 1 << 20);
  }
}

TEST(GreyImage, PgmSurvivesSaveAndLoad) {
  GreyImage img(4, 3);
  for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<std::uint8_t>(i * 20);
  const test::TempFolder folder;
  const std::string path = folder.file("grey_image_roundtrip.pgm");
  std::string error;
  ASSERT_TRUE(savePgm(path, img, &error)) << error;
  GreyImage back;
  ASSERT_TRUE(loadImageFile(path, &back, &error)) << error;
  EXPECT_EQ(img.width, back.width);
  EXPECT_EQ(img.pixels, back.pixels);
}

TEST(SampleFiles, ParsesFvcNames) {
  SampleFile s;
  ASSERT_TRUE(parseSampleName("101_7.PGM", {"pgm", "bmp"}, &s));
  EXPECT_EQ(101, s.finger);
  EXPECT_EQ(7, s.impression);
  EXPECT_EQ("101_7", s.stem);
  EXPECT_TRUE(parseSampleName("3_12", {}, &s));
  for (const char* bad : {"101-1.pgm", "101_.pgm", "_1.pgm", "a_1.pgm", "101_1x.pgm", "101_1.tif",
                          "123456789_1.pgm"}) {
    EXPECT_FALSE(parseSampleName(bad, {"pgm"}, &s)) << bad;
  }
}

}  // namespace
}  // namespace ridgel::tools
