// The BMP writer: round trips through the reader for every depth, with and
// without run-length coding, and the raw-image save.
#include "frontend/capture/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "frontend/capture/bmp_reader.h"
#include "frontend/capture/bmp_test_files.h"
#include "support/temp_folder.h"

namespace ridgel {
namespace {

// Parses the bytes with readBmp and copies out width × height pixels, three bytes each in colour
// mode. The vector stays empty when the reader fails, so a failure also shows as a mismatch
// against the expected image. The reader's buffer is released with std::free whether or not the
// read succeeded.
std::vector<uint8_t> readBack(const std::string& bytes, BmpPixelMode mode, int* rc) {
  std::istringstream in(bytes);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  float xDpi = 0, yDpi = 0;
  *rc = readBmp(in, mode, &pixels, &width, &height, &xDpi, &yDpi);
  std::vector<uint8_t> out;
  if (*rc == 0) {
    // For example, a 300 × 5 grey read copies 1500 bytes, and the 3 × 1 colour read copies 9.
    out.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                    (mode == BmpPixelMode::kGrey ? 1 : 3));
  }
  std::free(pixels);
  return out;
}

// An identity palette of 2^bits entries {i, i, i, 0}, so an index read back in grey mode equals
// the value that was written. Depths above 8 get an empty palette; for example, bits 4 gives 16
// entries.
std::vector<BmpPaletteEntry> greyPalette(int bits) {
  std::vector<BmpPaletteEntry> p(bits <= 8 ? std::size_t{1} << bits : 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const uint16_t v = static_cast<uint16_t>(i);
    p[i] = {v, v, v, 0};
  }
  return p;
}

TEST(BmpWriter, EveryDepthRoundTripsWithAndWithoutRunLengthCoding) {
  struct Case {
    int bits;
    bool compress;
  };
  // Run-length coding is tried only at 4 and 8 bits; the refusal test shows that 1 and 24 bits
  // with coding give -6.
  const Case cases[] = {{1, false}, {2, false}, {4, false}, {4, true}, {8, false},
                        {8, true},  {24, false}, {32, false}};
  for (const Case& c : cases) {
    // Small and odd widths leave rows that end partway through a byte at low depths, and they need
    // different amounts of row padding.
    for (int width : {1, 3, 17, 300}) {
      const int height = 5;
      // Pattern values are kept within what the depth can index; for example, 2 bits gives levels
      // 4 and values 0..3.
      const int levels = c.bits <= 8 ? 1 << c.bits : 256;
      const std::vector<uint8_t> image = test::greyPattern(width, height, levels);
      std::ostringstream out;
      // The flag after the palette is true for a one-byte-per-pixel source; the colour test passes
      // false with RGB triples.
      ASSERT_EQ(writeBmp(image.data(), width, height, c.bits, greyPalette(c.bits), true, c.compress,
                         500, 500, out),
                0);
      int rc = 0;
      EXPECT_EQ(readBack(out.str(), BmpPixelMode::kGrey, &rc), image)
          << c.bits << " bits, compress " << c.compress << ", width " << width;
      EXPECT_EQ(rc, 0);
    }
  }
}

TEST(BmpWriter, ColourSourceRoundTripsAt24Bits) {
  const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  std::ostringstream out;
  ASSERT_EQ(writeBmp(rgb.data(), 3, 1, 24, {}, false, false, 0, 0, out), 0);
  int rc = 0;
  EXPECT_EQ(readBack(out.str(), BmpPixelMode::kColour, &rc), rgb);
}

TEST(BmpWriter, RefusesCombinationsItCannotWrite) {
  const std::vector<uint8_t> px(4, 0);
  std::ostringstream out;
  EXPECT_EQ(writeBmp(px.data(), 2, 2, 1, greyPalette(1), true, true, 0, 0, out), -6);
  EXPECT_EQ(writeBmp(px.data(), 2, 2, 24, {}, true, true, 0, 0, out), -6);
  EXPECT_EQ(writeBmp(px.data(), 2, 2, 16, {}, true, false, 0, 0, out), -6);
  // A 16-entry palette cannot serve 8-bit indices, so the writer refuses it like the unsupported
  // depths.
  EXPECT_EQ(writeBmp(px.data(), 2, 2, 8, greyPalette(4), true, false, 0, 0, out), -6);
  EXPECT_EQ(writeBmp(px.data(), 0, 2, 8, greyPalette(8), true, false, 0, 0, out), -5);
  // No refused call writes a single byte to the stream.
  EXPECT_TRUE(out.str().empty());
}

class SaveRawImage : public ::testing::Test {
 protected:
  bool exists() const { return std::ifstream(path_).good(); }

  const test::TempFolder folder_;
  // This refers to folder_, which must stay declared above it so that it is constructed first.
  const std::string& dir_ = folder_.path();
  const std::string path_ = folder_.file("raw.bmp");
};

TEST_F(SaveRawImage, Format501WritesAnUncompressedGreyFileWith1078BytesBeforeThePixels) {
  const std::vector<uint8_t> image = test::greyPattern(5, 3);
  ASSERT_EQ(saveRawImage(image.data(), 5, 3, path_.c_str(), kRawImageFormatBmp), 0);
  std::ifstream file(path_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // 1078 = 14 + 40 header bytes + 256 palette entries × 4. Rows of 5 bytes pad to 8, so 3 rows add
  // 24.
  ASSERT_EQ(bytes.size(), 1078u + 8u * 3u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Bytes 10 and 11 are the low half of the little-endian data offset, and byte 30 is the low byte
  // of the compression field.
  EXPECT_EQ(static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8, 1078);
  EXPECT_EQ(bytes[30], 0);  // no compression
  int rc = 0;
  EXPECT_EQ(readBack(bytes, BmpPixelMode::kGrey, &rc), image);
}

TEST_F(SaveRawImage, BadArgumentsCreateNoFile) {
  const std::vector<uint8_t> image(16, 0);
  // A format code other than the BMP one gives -208, and a null path gives -207. Zero, negative or
  // overflowing dimensions give -5, and none of these creates the file.
  EXPECT_EQ(saveRawImage(image.data(), 4, 4, path_.c_str(), 500), -208);
  EXPECT_EQ(saveRawImage(image.data(), 4, 4, nullptr, kRawImageFormatBmp), -207);
  EXPECT_EQ(saveRawImage(image.data(), 0, 4, path_.c_str(), kRawImageFormatBmp), -5);
  EXPECT_EQ(saveRawImage(image.data(), 4, -1, path_.c_str(), kRawImageFormatBmp), -5);
  EXPECT_EQ(saveRawImage(image.data(), 0x7FFFFFFF, 0x7FFFFFFF, path_.c_str(), kRawImageFormatBmp), -5);
  EXPECT_FALSE(exists());
  // A path inside a directory that does not exist also gives -207.
  EXPECT_EQ(saveRawImage(image.data(), 4, 4, (dir_ + "/missing/raw.bmp").c_str(), kRawImageFormatBmp), -207);
}

}  // namespace
}  // namespace ridgel
