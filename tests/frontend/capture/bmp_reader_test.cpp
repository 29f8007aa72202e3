// The BMP reader: depths, orientation, palettes, run-length data by hand,
// hostile headers and a deterministic mutation loop.
#include "frontend/capture/bmp_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <sstream>

#include "frontend/capture/bmp_test_files.h"

namespace ridgel {
namespace {

using test::BmpFields;
using test::layBmp;

struct ReadResult {
  int rc = 0;
  int width = 0;
  int height = 0;
  float xDpi = 0;
  float yDpi = 0;
  std::vector<uint8_t> pixels;
};

// Wraps the bytes in a stream. On success it copies width times height bytes, or three per pixel
// in colour mode, with the size computed in size_t. On failure the pixel pointer must still be
// null. The buffer readBmp returned is released with std::free.
ReadResult read(const std::string& bytes, BmpPixelMode mode = BmpPixelMode::kGrey) {
  std::istringstream in(bytes);
  ReadResult r;
  unsigned char* pixels = nullptr;
  r.rc = readBmp(in, mode, &pixels, &r.width, &r.height, &r.xDpi, &r.yDpi);
  if (r.rc == 0) {
    const std::size_t n = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) *
                          (mode == BmpPixelMode::kGrey ? 1 : 3);
    r.pixels.assign(pixels, pixels + n);
  } else {
    EXPECT_EQ(pixels, nullptr);
  }
  std::free(pixels);
  return r;
}

TEST(BmpReader, GreyRowsArePaddedAndComeOutTopRowFirst) {
  BmpFields f;
  f.width = 3;
  f.height = 2;
  f.paletteEntries = 256;
  // Bottom row first, one padding byte per row.
  const ReadResult r = read(layBmp(f, {4, 5, 6, 0, 1, 2, 3, 0}));
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  f.height = -2;  // top row first
  EXPECT_EQ(read(layBmp(f, {1, 2, 3, 0, 4, 5, 6, 0})).pixels, r.pixels);
}

TEST(BmpReader, TrueColourPixelsAverageToGreyOrKeepTheirColour) {
  BmpFields f;
  f.bitsPerPixel = 24;
  // Blue 30, green 60, red 90, then row padding.
  const std::string bytes = layBmp(f, {30, 60, 90, 0});
  // File bytes are blue, green, red. Grey is their mean, (30 + 60 + 90) / 3 = 60, and colour mode
  // gives red, green, blue.
  EXPECT_EQ(read(bytes).pixels, std::vector<uint8_t>{60});
  EXPECT_EQ(read(bytes, BmpPixelMode::kColour).pixels, (std::vector<uint8_t>{90, 60, 30}));
  f.bitsPerPixel = 32;
  // In 32-bit data the fourth byte, 255, plays no part in the mean.
  EXPECT_EQ(read(layBmp(f, {30, 60, 90, 255})).pixels, std::vector<uint8_t>{60});
}

TEST(BmpReader, ColourCountZeroTakesThePaletteSizeFromTheDataOffset) {
  BmpFields f;
  f.paletteEntries = 256;  // offset 1078
  f.coloursUsed = 0;
  // With no colour count, the palette size comes from the data offset. 1078 - 54 header bytes =
  // 1024, which is 256 four-byte entries.
  EXPECT_EQ(read(layBmp(f, {200, 0, 0, 0})).pixels, std::vector<uint8_t>{200});
}

TEST(BmpReader, IndexBeyondThePaletteIsTheGreyOfTheIndex) {
  BmpFields f;
  f.width = 2;
  f.coloursUsed = 2;
  f.paletteEntries = 2;
  // Entry 1 is (1, 1, 1); index 77 lies beyond the two entries.
  EXPECT_EQ(read(layBmp(f, {1, 77, 0, 0})).pixels, (std::vector<uint8_t>{1, 77}));
}

TEST(BmpReader, PackedDepthsReadMostSignificantBitsFirst) {
  BmpFields f;
  f.width = 5;
  f.bitsPerPixel = 1;
  f.paletteEntries = 2;
  // 0xA8 is 10101000, so the first five bits give 1 0 1 0 1. 0x1B 0xC0 splits into 00 01 10 11 11.
  // 0x12 0x3F 0xE0 splits into nibbles 1 2 3 15 14.
  EXPECT_EQ(read(layBmp(f, {0xA8, 0, 0, 0})).pixels, (std::vector<uint8_t>{1, 0, 1, 0, 1}));
  f.bitsPerPixel = 2;
  f.paletteEntries = 4;
  EXPECT_EQ(read(layBmp(f, {0x1B, 0xC0, 0, 0})).pixels, (std::vector<uint8_t>{0, 1, 2, 3, 3}));
  f.bitsPerPixel = 4;
  f.paletteEntries = 16;
  EXPECT_EQ(read(layBmp(f, {0x12, 0x3F, 0xE0, 0})).pixels, (std::vector<uint8_t>{1, 2, 3, 15, 14}));
}

TEST(BmpReader, ResolutionIsPixelsPerMetreOver3937) {
  BmpFields f;
  f.paletteEntries = 256;
  f.xPixelsPerMetre = 19685;  // 500 dpi written by the writer
  f.yPixelsPerMetre = 3937;
  // 19685 / 39.37 = 500 and 3937 / 39.37 = 100.
  const ReadResult r = read(layBmp(f, {0, 0, 0, 0}));
  EXPECT_NEAR(r.xDpi, 500.0f, 0.01f);
  EXPECT_NEAR(r.yDpi, 100.0f, 0.01f);
}

TEST(BmpReader, Rle8RunsAbsoluteRunsEndOfLineDeltaAndEndOfBitmap) {
  BmpFields f;
  f.width = 4;
  f.height = 3;
  f.compression = 1;
  f.paletteEntries = 256;
  const std::vector<uint8_t> data = {
      0x03, 0x05,                    // row 0: three pixels of 5
      0x00, 0x00,                    // end of line
      0x00, 0x03, 1, 2, 3, 0x00,     // row 1: absolute 1 2 3, padded to 4 bytes
      0x00, 0x02, 0x00, 0x01,        // delta: down one row, same column (3)
      0x01, 0x09,                    // row 2, column 3: 9
      0x00, 0x01,                    // end of bitmap
      0x02, 0x07};                   // never read
  const ReadResult r = read(layBmp(f, data));
  ASSERT_EQ(r.rc, 0);
  // Row 0 of the data is the bottom row.
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 0, 0, 9, 1, 2, 3, 0, 5, 5, 5, 0}));
}

TEST(BmpReader, Rle4AlternatesNibblesAndPadsAbsoluteRuns) {
  BmpFields f;
  f.width = 8;
  f.height = 2;
  f.compression = 2;
  f.bitsPerPixel = 4;
  f.paletteEntries = 16;
  const std::vector<uint8_t> data = {
      0x05, 0x12,                          // row 0: 1 2 1 2 1
      0x00, 0x00,                          // end of line
      0x00, 0x03, 0x34, 0x50,              // row 1: 3 4 5 (two bytes, no padding)
      0x00, 0x05, 0x67, 0x89, 0xA0, 0x00,  // 6 7 8 9 10 (three bytes and one pad)
      0x00, 0x01};
  const ReadResult r = read(layBmp(f, data));
  ASSERT_EQ(r.rc, 0);
  // The top output row is data row 1, holding the two absolute runs. The bottom row holds the
  // encoded run, whose nibbles alternate 1 and 2 over five pixels, with the rest 0.
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 1, 2, 1, 0, 0, 0}));
}

TEST(BmpReader, RleCodesStayInsideTheImage) {
  BmpFields f;
  f.width = 2;
  f.height = 2;
  f.compression = 1;
  f.paletteEntries = 256;
  const std::vector<uint8_t> data = {
      0xFF, 0x04,              // a run far longer than the row: only the row is set
      0x00, 0x02, 0xFF, 0xFF,  // a delta beyond the image
      0x00, 0xFE, 0x01,        // an absolute run longer than the data left
  };
  const ReadResult r = read(layBmp(f, data));
  ASSERT_EQ(r.rc, 0);
  // The long run fills only the bottom row with 4. The bad delta and the overlong absolute run
  // still give code 0 and leave the top row at 0.
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 0, 4, 4}));
}

TEST(BmpReader, CompressionOnTrueColourFilesSetsNoPixel) {
  // Run-length data only exists for 4 and 8 bits; a 24-bit file that claims
  // it decodes to index 0 everywhere, which without a palette is black.
  BmpFields f;
  f.width = 2;
  f.bitsPerPixel = 24;
  f.compression = 1;
  const ReadResult r = read(layBmp(f, {0x02, 0x07, 0x00, 0x01}));
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 0}));
}

// change edits a valid base file before it is laid out. expected is readBmp's return code for the
// result.
struct HostileCase {
  const char* name;
  void (*change)(BmpFields*, std::vector<uint8_t>*);
  int expected;
};

TEST(BmpReader, HostileHeadersGiveTheirCodesWithoutCrashing) {
  const HostileCase cases[] = {
      {"type BA", [](BmpFields* f, std::vector<uint8_t>*) { f->type = 0x4142; }, -2},
      {"header size 108", [](BmpFields* f, std::vector<uint8_t>*) { f->headerSize = 108; }, -3},
      {"width 0", [](BmpFields* f, std::vector<uint8_t>*) { f->width = 0; }, -3},
      {"width negative", [](BmpFields* f, std::vector<uint8_t>*) { f->width = -5; }, -3},
      {"height 0", [](BmpFields* f, std::vector<uint8_t>*) { f->height = 0; }, -3},
      {"height INT_MIN", [](BmpFields* f, std::vector<uint8_t>*) { f->height = INT_MIN; }, -3},
      {"colours negative", [](BmpFields* f, std::vector<uint8_t>*) { f->coloursUsed = -1; }, -3},
      {"important negative", [](BmpFields* f, std::vector<uint8_t>*) { f->coloursImportant = -1; }, -3},
      {"planes 0", [](BmpFields* f, std::vector<uint8_t>*) { f->planes = 0; }, -3},
      {"planes 2", [](BmpFields* f, std::vector<uint8_t>*) { f->planes = 2; }, -6},
      {"16 bits", [](BmpFields* f, std::vector<uint8_t>*) { f->bitsPerPixel = 16; }, -6},
      {"reserved set", [](BmpFields* f, std::vector<uint8_t>*) { f->reserved2 = 1; }, -6},
      {"no palette room",
       [](BmpFields* f, std::vector<uint8_t>*) {
         f->dataOffset = 54;
         f->coloursUsed = 0;
       },
       -4},
      {"palette cut short",
       [](BmpFields* f, std::vector<uint8_t>* d) {
         f->coloursUsed = 1000000;
         d->clear();
       },
       -4},
      {"offset inside the palette", [](BmpFields* f, std::vector<uint8_t>*) { f->dataOffset = 60; }, -1},
      {"offset past the end", [](BmpFields* f, std::vector<uint8_t>*) { f->dataOffset = 100000; }, -1},
      {"pixels cut short", [](BmpFields* f, std::vector<uint8_t>*) { f->height = 3; }, -5},
      {"huge image", [](BmpFields* f, std::vector<uint8_t>*) { f->width = f->height = 0x7FFFFFFF; }, -7},
      {"wide row stride",
       [](BmpFields* f, std::vector<uint8_t>*) {
         f->width = 0x7FFFFFFF;
         f->bitsPerPixel = 32;
       },
       -7},
      {"rle data past the end",
       [](BmpFields* f, std::vector<uint8_t>*) {
         f->compression = 1;
         f->imageSize = 0x7FFFFFFF;
       },
       -5},
  };
  for (const HostileCase& c : cases) {
    BmpFields f;
    f.width = 4;
    f.height = 2;
    f.paletteEntries = 4;
    f.coloursUsed = 4;
    // The base is 4 by 2 at 8 bits: four bytes per row and eight in all, with a palette of four
    // entries ending at offset 70. So a height of 3 needs twelve bytes, and an offset of 60 lands
    // inside the palette.
    std::vector<uint8_t> data(8, 1);
    c.change(&f, &data);
    // Here -2 marks the signature, -3 dimensions or counts, -6 planes, depth or the reserved
    // field, -4 the palette, -1 the data offset, -5 short pixel data and -7 sizes too large to
    // allocate.
    EXPECT_EQ(read(layBmp(f, data)).rc, c.expected) << c.name;
  }
}

TEST(BmpReader, MutatedFilesNeverCrash) {
  std::vector<std::string> seeds;
  const std::vector<uint8_t> pattern = test::greyPattern(13, 7, 16);
  // The seeds are plain and run-length grey files, plus 1-, 4- and 24-bit files from writeBmp,
  // with only the 4-bit one compressed.
  for (bool compress : {false, true}) seeds.push_back(test::greyBmp(pattern, 13, 7, compress));
  for (int bits : {1, 4, 24}) {
    std::vector<BmpPaletteEntry> palette(bits <= 8 ? 1u << bits : 0u);
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const uint16_t v = static_cast<uint16_t>(i);
      palette[i] = {v, v, v, 0};
    }
    std::ostringstream out;
    writeBmp(pattern.data(), 13, 7, bits, palette, true, bits == 4, 500, 500, out);
    seeds.push_back(out.str());
  }
  // A fixed seed makes every run mutate the same bytes, so a failure can be reproduced.
  std::mt19937 random(20261214);
  const uint8_t interesting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF};
  int accepted = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string bytes = seeds[static_cast<std::size_t>(i) % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      // Header bytes more often than pixel bytes.
      const std::size_t limit = random() % 2 == 0 ? std::min<std::size_t>(bytes.size(), 70) : bytes.size();
      const std::size_t at = random() % limit;
      bytes[at] = static_cast<char>(random() % 3 == 0 ? interesting[random() % 7] : random() % 256);
    }
    // One file in eight is also cut to a random shorter length.
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    const ReadResult r = read(bytes, i % 2 == 0 ? BmpPixelMode::kGrey : BmpPixelMode::kColour);
    // Every result must be 0 or one of the codes -1 to -7. At least one mutated file must still be
    // accepted.
    ASSERT_LE(r.rc, 0);
    ASSERT_GE(r.rc, -7);
    if (r.rc == 0) ++accepted;
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace ridgel
