// Tests of the raw dump: round trip of every record field, zero reserved
// bytes, never recognised, and a table of damaged dumps.
#include "features/formats/classic/serializador_template_b.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// Every test goes through this one registry lookup of the raw dump serializer by its format code.
const SerializadorTemplate& rawDump() { return *serializadorPorCodigo(kFormatRawDump); }

void fillSample(RdTemplate& t) {
  // ASSERT_TRUE in a void helper returns only from the helper, so a failed reserve leaves the
  // caller with a partly filled template and later checks run on it.
  ASSERT_TRUE(t.reserveMinutiae(3));
  ASSERT_TRUE(t.reserveSegments(2));
  t.minutiaCount = 3;
  for (int i = 0; i < 3; ++i) {
    Minutia m;
    // For i = 0 this gives x = -32768 and y = 32767, the int16 extremes, written as 00 80 and FF
    // 7F in the dump.
    m.x = int16_t(-32768 + 1000 * i);
    m.y = int16_t(32767 - i);
    // Only the third minutia is a core; the first two carry kMinutiaBifurcation, which is the 2
    // expected in byte 4 of minutia 0.
    m.type = uint8_t(i == 2 ? kMinutiaCore : kMinutiaBifurcation);
    m.recordQuality = 0x55;  // neither it nor the reserved bytes reach the dump
    m.angle = int16_t(100 + i);
    m.curveIndex = int16_t(7 + i);
    m.curvePoint = int16_t(-1 - i);
    // A nonzero reserved byte lets the layout check show that the dump's last four bytes per
    // minutia are written as zero, not copied.
    m.reserved1[2] = 0x66;
    t.minutiae[i] = m;
  }
  t.segmentCount = 2;
  // Traced at b[56..65]: 0 and 1 as two-byte values, 179 as B3 00, 4000 = 0x0FA0 as A0 0F, then
  // 255 and a zero byte.
  t.segments[0] = Segment{0, 1, 179, 4000, 255};
  // A negative fourth field and a last field below 255 give the round trip a second, differently
  // shaped segment.
  t.segments[1] = Segment{2, 0, 0, -3, 63};
}

std::vector<uint8_t> dumpOf(const RdTemplate& t) {
  // An 8-byte header of two 32-bit counts, 16 bytes per minutia and 10 per segment; for the sample
  // 8 + 48 + 20 = 76.
  std::vector<uint8_t> out(8 + 16 * t.minutiaCount + 10 * t.segmentCount);
  int size = int(out.size());
  EXPECT_NE(rawDump().serializa(&t, out.data(), &size), nullptr);
  // Checking the written size against the formula keeps the formula and the writer in step.
  EXPECT_EQ(size, int(out.size()));
  return out;
}

TEST(RawDump, RegisteredLastAndNeverRecognised) {
  // Slot 7 holds null, so the raw dump is the last registered serializer.
  EXPECT_EQ(listaSerializadores[6], &rawDump());
  EXPECT_EQ(listaSerializadores[7], nullptr);
  RdTemplate t(&kContextTemplateLimits);
  fillSample(t);
  std::vector<uint8_t> b = dumpOf(t);
  EXPECT_FALSE(rawDump().reconhece(ByteView(b.data(), b.size())));
  EXPECT_EQ(rawDump().tamanhoRegistro(ByteView(b.data(), b.size())), int(b.size()));
  EXPECT_EQ(rawDump().classeImpressao(ByteView(b.data(), b.size())), 14);
  RdTemplate other(&kContextTemplateLimits);
  EXPECT_EQ(other.deserializeBounded(ByteView(b.data(), b.size())), nullptr);
}

TEST(RawDump, RoundTripFieldByFieldWithZeroReservedBytes) {
  RdTemplate t(&kContextTemplateLimits);
  fillSample(t);
  std::vector<uint8_t> b = dumpOf(t);
  // Layout of the first minutia and first segment, little-endian.
  EXPECT_EQ(b[0], 3);
  // b[0] and b[4] are the low bytes of the minutia count 3 and segment count 2.
  EXPECT_EQ(b[4], 2);
  // Bytes 8 to 9 are the curve index 7 and bytes 10 to 11 the curve point -1 as FF FF, and
  // recordQuality 0x55 appears nowhere.
  const uint8_t minutia0[16] = {0x00, 0x80, 0xFF, 0x7F, 2, 0, 100, 0, 7, 0, 0xFF, 0xFF, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[8 + i], minutia0[i]) << i;
  const uint8_t segment0[10] = {0, 0, 1, 0, 179, 0, 0xA0, 0x0F, 255, 0};
  // Segments start after the header and three 16-byte minutiae: 8 + 48 = 56.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[8 + 48 + i], segment0[i]) << i;

  RdTemplate back(&kContextTemplateLimits);
  // deserializa returns the position after the last byte it read, which must be the end of the 76
  // bytes.
  EXPECT_EQ(rawDump().deserializa(&back, ByteView(b.data(), b.size())), b.data() + b.size());
  ASSERT_TRUE(back.templatesIguais(t));
  // The curve fields are compared one by one as well as through templatesIguais.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.minutiae[i].curveIndex, t.minutiae[i].curveIndex);
    EXPECT_EQ(back.minutiae[i].curvePoint, t.minutiae[i].curvePoint);
  }

  // Empty template: 8 bytes.
  RdTemplate empty(&kContextTemplateLimits);
  std::vector<uint8_t> e = dumpOf(empty);
  EXPECT_EQ(e.size(), 8u);
  // `back` still holds three minutiae here; a count of 0 afterwards shows the read replaces the
  // template instead of adding to it.
  EXPECT_NE(rawDump().deserializa(&back, ByteView(e.data(), e.size())), nullptr);
  EXPECT_EQ(back.minutiaCount, 0);
}

TEST(RawDump, ShortBufferWritesNothing) {
  RdTemplate t(&kContextTemplateLimits);
  fillSample(t);
  // Capacity 75 is one byte short of the 76 needed, and the 0xAB fill exposes any partial write.
  std::vector<uint8_t> out(8 + 48 + 19, 0xAB);
  int size = int(out.size());
  EXPECT_EQ(rawDump().serializa(&t, out.data(), &size), nullptr);
  EXPECT_EQ(size, int(out.size()));
  for (uint8_t byte : out) ASSERT_EQ(byte, 0xAB);
}

TEST(RawDump, DamagedDumps) {
  // Writes v little-endian into b[at..at+3].
  auto setI32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool accepted;
  };
  // Dumps declaring fewer segments than follow are accepted, which shows trailing bytes are
  // tolerated. Any count beyond the bytes, or a segment index of at least n, is refused.
  const std::vector<Case> cases = {
      {"intact", [](std::vector<uint8_t>&) {}, true},
      {"negative n", [&](std::vector<uint8_t>& b) { setI32(b, 0, uint32_t(-1)); }, false},
      {"negative m", [&](std::vector<uint8_t>& b) { setI32(b, 4, uint32_t(-2)); }, false},
      {"n = 0x7fffffff", [&](std::vector<uint8_t>& b) { setI32(b, 0, 0x7fffffff); }, false},
      {"m = 0x7fffffff", [&](std::vector<uint8_t>& b) { setI32(b, 4, 0x7fffffff); }, false},
      {"m above the bytes", [&](std::vector<uint8_t>& b) { setI32(b, 4, 3); }, false},
      {"fewer segments declared", [&](std::vector<uint8_t>& b) { setI32(b, 4, 1); }, true},
      {"segment a = n", [](std::vector<uint8_t>& b) { b[8 + 48] = 3; }, false},
      {"segment b = 0xFFFF", [](std::vector<uint8_t>& b) { b[8 + 48 + 2] = b[8 + 48 + 3] = 0xFF; }, false},
      {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
      {"only the counts", [](std::vector<uint8_t>& b) { b.resize(8); }, false},
      {"counts cut short", [](std::vector<uint8_t>& b) { b.resize(7); }, false},
  };
  RdTemplate t(&kContextTemplateLimits);
  fillSample(t);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = dumpOf(t);
    c.damage(b);
    // Asks the vector to give up spare capacity left by pop_back or resize, so bytes past size()
    // are less likely to stay readable.
    b.shrink_to_fit();
    RdTemplate back(&kContextTemplateLimits);
    EXPECT_EQ(rawDump().deserializa(&back, ByteView(b.data(), b.size())) != nullptr, c.accepted);
  }
}

}  // namespace
}  // namespace ridgel
