// Tests of the ISO and ANSI readers: corrupted and hostile records as a
// table, truncation, resolution scaling, raised limits, random damage.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "features/formats/iso_ansi/serializador_ansi.h"
#include "features/formats/iso_ansi/serializador_iso.h"
#include "finger_record_fixtures.h"

namespace ridgel {
namespace {

using test::finger::hexBytes;

// The worked ISO example: header 0..23, view 24..27, minutiae 28..39,
// extended data length 40..41, core and delta block 42..47, "SEG" block
// 48..59 (count at 56..57, pair at 58..59). Block lengths count the data.
std::vector<uint8_t> isoExample() {
  return hexBytes(
      "464d5200 20323000 0000003c 0000 012c 0190 00c5 00c5 01 00"
      "00003c02 4064 0078 95 00 808c 005a 0e 00"
      "0012 0002 0002 00 00 1001 0008 53454700 0100 0001");
}

// The worked ANSI example: header 0..25, view 26..29, minutiae 30..41,
// extended data 42..55. Block lengths count the whole block.
std::vector<uint8_t> ansiExample() {
  return hexBytes(
      "464d5200 20323000 0038 00000000 0000 012c 0190 00c5 00c5 01 00"
      "00003c02 4064 0078 69 00 808c 005a 0a 00"
      "000c 1001 000c 53454700 0100 0001");
}

// Overwrites two bytes at offset at with v through storeU16BE; used to damage the examples.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { storeU16BE(&b[at], v); }

// One damage applied to a fresh copy of an example, and the outcome the reader must give.
struct ReadCase {
  const char* name;
  bool ansi;
  std::function<void(std::vector<uint8_t>&)> damage;
  bool readable;
  int minutiae;   // checked when readable
  int segments;   // checked when readable
  // The offset where reading stopped. 60 and 56 are the full ISO and ANSI examples. 42 is just
  // past the ISO extended data length at 40..41, meaning the minutiae were read and no block was.
  size_t end;     // offset of the returned end, checked when readable
};

// Each row starts again from a fresh example, so damage never carries into the next row.
TEST(FingerRecordReader, DamagedRecords) {
  const ReadCase cases[] = {
      {"intact ISO", false, [](auto&) {}, true, 2, 1, 60},
      {"intact ANSI", true, [](auto&) {}, true, 2, 1, 56},
      // Lengths counting the whole block, as records of other software and
      // this library's older ISO records have them, read when only that
      // form fills the extended data exactly.
      {"ISO blocks counted whole", false, [](auto& b) { put16(b, 44, 6); put16(b, 50, 12); }, true, 2, 1, 60},
      {"ANSI blocks counted as data", true, [](auto& b) { put16(b, 46, 8); }, true, 2, 1, 56},
      {"block past the extended data ends the walk", false, [](auto& b) { put16(b, 44, 0x100); }, true, 2, 0, 42},
      {"ANSI block length 3 ends the walk", true, [](auto& b) { put16(b, 46, 3); }, true, 2, 0, 44},
      {"block past the extended data", false, [](auto& b) { put16(b, 50, 13); }, true, 2, 0, 48},
      {"extended data past the record", false, [](auto& b) { put16(b, 40, 0xFFFF); }, true, 2, 1, 60},
      {"record length cuts the last block", false, [](auto& b) { b[11] = 59; }, true, 2, 0, 48},
      {"no extended data", false, [](auto& b) { put16(b, 40, 0); }, true, 2, 0, 42},
      {"SEG count above its block", false, [](auto& b) { b[56] = 0; b[57] = 1; }, true, 2, 0, 60},
      {"SEG count 2 in a block of 1 pair", false, [](auto& b) { b[56] = 2; }, true, 2, 0, 60},
      {"SEG index beyond the minutiae", false, [](auto& b) { b[59] = 2; }, true, 2, 0, 60},
      {"SEG count 0", false, [](auto& b) { b[56] = 0; }, true, 2, 0, 60},
      {"block without the SEG tag is skipped", false, [](auto& b) { b[54] = 'X'; }, true, 2, 0, 60},
      {"cores cut short by their block", false, [](auto& b) { b[46] = 0x3F; }, true, 2, 1, 60},
      {"ANSI reads no core block", true, [](auto& b) { b[44] = 0; b[45] = 2; }, true, 2, 0, 56},
      {"resolution 1 fits", false, [](auto& b) { put16(b, 18, 1); }, true, 2, 1, 60},
      {"resolution 1 overflows 16 bits", false,
       [](auto& b) { put16(b, 18, 1); put16(b, 28, 0x7FFF); }, false, 0, 0, 0},
      {"y resolution 1 overflows", true,
       [](auto& b) { put16(b, 22, 1); put16(b, 32, 0x3FFF); }, false, 0, 0, 0},
      {"record length 0", false, [](auto& b) { b[11] = 0; }, false, 0, 0, 0},
      {"record length past the bytes", false, [](auto& b) { b[11] = 61; }, false, 0, 0, 0},
      {"ANSI length past the bytes", true, [](auto& b) { b[9] = 57; }, false, 0, 0, 0},
      {"version 030", false, [](auto& b) { b[4] = '0'; b[5] = '3'; }, false, 0, 0, 0},
      {"width 0", false, [](auto& b) { put16(b, 14, 0); }, false, 0, 0, 0},
      {"height 0", true, [](auto& b) { put16(b, 18, 0); }, false, 0, 0, 0},
      {"x resolution 0", false, [](auto& b) { put16(b, 18, 0); }, false, 0, 0, 0},
      {"no views", false, [](auto& b) { b[22] = 0; }, false, 0, 0, 0},
      {"reserved byte set", true, [](auto& b) { b[25] = 1; }, false, 0, 0, 0},
      {"finger position 11", false, [](auto& b) { b[24] = 11; }, false, 0, 0, 0},
      {"view quality 101", false, [](auto& b) { b[26] = 101; }, false, 0, 0, 0},
      {"minutia quality 101", false, [](auto& b) { b[33] = 101; }, false, 0, 0, 0},
      {"ANSI angle byte 181", true, [](auto& b) { b[34] = 181; }, false, 0, 0, 0},
      {"ANSI angle byte 180", true, [](auto& b) { b[34] = 180; }, true, 2, 1, 56},
      {"ISO without minutiae", false, [](auto& b) { b[27] = 0; }, false, 0, 0, 0},
      {"ANSI without minutiae", true,
       [](auto& b) {
         // The view now declares no minutiae.
         b[29] = 0;
         // Removes the 12 minutia bytes at 30..41, so the extended data follows the view directly.
         b.erase(b.begin() + 30, b.begin() + 42);
         // The record length becomes the new size, 56 - 12 = 44, so the length check still passes.
         b[9] = 44;
       },
       true, 0, 0, 44},
      {"minutia count past the record", false, [](auto& b) { b[27] = 6; }, false, 0, 0, 0},
  };
  for (const ReadCase& c : cases) {
    std::vector<uint8_t> bytes = c.ansi ? ansiExample() : isoExample();
    c.damage(bytes);
    RdTemplate t(1, 1);
    const ByteView in(bytes.data(), bytes.size());
    // Only the row's own reader is asked; the registry plays no part here.
    const unsigned char* end = c.ansi ? SerializadorANSI().deserializa(&t, in)
                                      : SerializadorISO().deserializa(&t, in);
    // ASSERT rather than EXPECT, so a wrongly refused row never reaches the subtraction with a
    // null end.
    ASSERT_EQ(end != nullptr, c.readable) << c.name;
    if (!c.readable) continue;
    EXPECT_EQ(t.minutiaCount, c.minutiae) << c.name;
    EXPECT_EQ(t.segmentCount, c.segments) << c.name;
    EXPECT_EQ(static_cast<size_t>(end - bytes.data()), c.end) << c.name;
  }
}

// Every proper prefix of each example, from the empty buffer up to one byte short, must be refused
// by both readers.
TEST(FingerRecordReader, TruncatedRecordsAreRefused) {
  for (bool ansi : {false, true}) {
    const std::vector<uint8_t> full = ansi ? ansiExample() : isoExample();
    for (size_t n = 0; n < full.size(); ++n) {
      // Exactly n bytes on the heap, so that any over-read is caught.
      std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      RdTemplate t(1, 1);
      const ByteView in(cut.data(), cut.size());
      EXPECT_EQ(SerializadorISO().deserializa(&t, in), nullptr) << n;
      EXPECT_EQ(SerializadorANSI().deserializa(&t, in), nullptr) << n;
      // The same bytes with a record length that matches them.
      if (n > 11) {
        if (ansi) {
          storeU16BE(&cut[8], static_cast<uint16_t>(n));
        } else {
          storeU32BE(&cut[8], static_cast<uint32_t>(n));
        }
        // The results are not checked. With the length agreeing, these reads must only stay inside
        // the n bytes.
        SerializadorISO().deserializa(&t, in);
        SerializadorANSI().deserializa(&t, in);
      }
    }
  }
}

TEST(FingerRecordReader, CoordinatesAreScaledByTheirOwnResolution) {
  std::vector<uint8_t> iso = isoExample();
  put16(iso, 18, 394);  // x resolution doubled
  RdTemplate t(1, 1);
  ASSERT_NE(SerializadorISO().deserializa(&t, ByteView(iso.data(), iso.size())), nullptr);
  // With the x resolution doubled, x comes back halved while y stays as read, so each axis is
  // scaled by its own resolution.
  EXPECT_EQ(t.minutiae[0].x, 50);
  EXPECT_EQ(t.minutiae[0].y, 120);
  EXPECT_EQ(t.minutiae[1].x, 70);
  EXPECT_EQ(t.minutiae[1].y, 90);

  std::vector<uint8_t> ansi = ansiExample();
  put16(ansi, 22, 394);  // y resolution doubled
  // t is reused without a reset, so the ANSI read replaces what the ISO read left.
  ASSERT_NE(SerializadorANSI().deserializa(&t, ByteView(ansi.data(), ansi.size())), nullptr);
  // Only y changes here: it is halved to 60, while x stays 100.
  EXPECT_EQ(t.minutiae[0].x, 100);
  EXPECT_EQ(t.minutiae[0].y, 60);
}

TEST(FingerRecordReader, LimitsGrowToAdmitFarMinutiae) {
  std::vector<uint8_t> iso = isoExample();
  // A declared width of 5000 and a minutia at x 4321, y 700 exceed the template's starting limits;
  // the reader must raise the limits rather than refuse the record.
  put16(iso, 14, 5000);
  // The 0x4000 bit lies above the 14-bit coordinate, so x still reads as 4321.
  put16(iso, 28, 0x4000 | 4321);
  put16(iso, 30, 700);
  RdTemplate t(1, 1);
  ASSERT_EQ(t.limits.maxX, 640);
  ASSERT_NE(SerializadorISO().deserializa(&t, ByteView(iso.data(), iso.size())), nullptr);
  EXPECT_EQ(t.minutiae[0].x, 4321);
  // Each limit becomes one past the largest coordinate: 4321 gives 4322, and 700 gives 701.
  EXPECT_EQ(t.limits.maxX, 4322);
  EXPECT_EQ(t.limits.maxY, 701);
  EXPECT_EQ(t.width, 5000);
  EXPECT_GE(t.limits.maxMinutiae, 2);
}

TEST(FingerRecordReader, CoresAndDeltasGrowTheMinutiaArray) {
  // 63 cores with angles and 63 deltas with three angles each, appended to
  // one ridge minutia in a template that has room for one.
  std::vector<uint8_t> data = {63};
  for (int i = 0; i < 63; ++i) {
    // Each core is five bytes, with i in the second byte and 7 in the fourth. The last core (i =
    // 62) lands at index 63 with x 62 and y 7.
    const uint8_t core[5] = {0x40, static_cast<uint8_t>(i), 0, 7, 64};
    data.insert(data.end(), core, core + 5);
  }
  data.push_back(0xFF);  // flag bits are ignored: 63 deltas
  for (int i = 0; i < 63; ++i) {
    // Each delta is seven bytes, with i in the fourth byte and three angle bytes starting with
    // 128. The last delta (i = 62) lands at index 126 with y 62.
    const uint8_t delta[7] = {0x40, 1, 0, static_cast<uint8_t>(i), 128, 1, 2};
    data.insert(data.end(), delta, delta + 7);
  }
  std::vector<uint8_t> rec = hexBytes(
      "464d5200 20323000 00000000 0000 012c 0190 00c5 00c5 01 00"
      "00003c01 4064 0078 95 00");
  // Four more bytes for the block's type and length fields, so the length counts the whole block.
  // With a single block, this same value is also the extended data length written just before it.
  const size_t blockLength = data.size() + 4;
  rec.push_back(static_cast<uint8_t>(blockLength >> 8));
  rec.push_back(static_cast<uint8_t>(blockLength));
  // Block header: type 0x0002, then the whole-block length.
  rec.insert(rec.end(), {0x00, 0x02, static_cast<uint8_t>(blockLength >> 8),
                         static_cast<uint8_t>(blockLength)});
  rec.insert(rec.end(), data.begin(), data.end());
  // The record length is patched in last, once the final size is known.
  storeU32BE(&rec[8], static_cast<uint32_t>(rec.size()));

  RdTemplate t(1, 1);
  // Success means the reader consumed exactly the whole record.
  ASSERT_EQ(SerializadorISO().deserializa(&t, ByteView(rec.data(), rec.size())),
            rec.data() + rec.size());
  // 1 ridge minutia + 63 cores + 63 deltas = 127. Index 63 is the last core, 64 the first delta
  // and 126 the last delta.
  ASSERT_EQ(t.minutiaCount, 1 + 63 + 63);
  EXPECT_EQ(t.minutiae[1].type, kMinutiaCore);
  EXPECT_EQ(t.minutiae[63].x, 62);
  EXPECT_EQ(t.minutiae[63].y, 7);
  EXPECT_EQ(t.minutiae[63].angle, 271);  // byte 64 (90 to 91.4 degrees) -> 91 + 180
  EXPECT_EQ(t.minutiae[64].type, kMinutiaDelta);
  EXPECT_EQ(t.minutiae[64].x, 1);
  EXPECT_EQ(t.minutiae[126].y, 62);
  EXPECT_EQ(t.minutiae[126].angle, 1);  // byte 128 -> 181 + 180
}

// Random damage to written records: every outcome is allowed but a crash or
// an over-read (caught by the sanitizers).
TEST(FingerRecordReader, RandomDamageNeverReadsOutsideTheRecord) {
  // A fixed seed damages the same bytes on every run, so a failure repeats.
  std::mt19937 random(20261214);
  const std::vector<uint8_t> sources[] = {isoExample(), ansiExample()};
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = sources[round % 2];
    // One to four bytes are overwritten per round.
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) {
      // Leave the identifier so that both readers get past it.
      const size_t at = 4 + random() % (bytes.size() - 4);
      bytes[at] = static_cast<uint8_t>(random());
    }
    // Then 0, 1 or 2 bytes are dropped from the end, mixing truncation into the damage.
    bytes.resize(bytes.size() - random() % 3);
    RdTemplate t(1, 1);
    const ByteView in(bytes.data(), bytes.size());
    // Both readers read every buffer, whichever format it started as, into the same template.
    const unsigned char* isoEnd = SerializadorISO().deserializa(&t, in);
    if (isoEnd != nullptr) {
      EXPECT_LE(isoEnd, bytes.data() + bytes.size());
      // A successful read must keep the segment count within the template's limit.
      EXPECT_LE(t.segmentCount, t.limits.maxSegments);
    }
    const unsigned char* ansiEnd = SerializadorANSI().deserializa(&t, in);
    if (ansiEnd != nullptr) {
      EXPECT_LE(ansiEnd, bytes.data() + bytes.size());
    }
    RdTemplate viaRegistry(1, 1);
    // The registry's result is ignored; this call only exercises its reading of the damaged bytes.
    viaRegistry.deserializeBounded(in);
  }
}

}  // namespace
}  // namespace ridgel
