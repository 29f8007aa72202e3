// Tests of the ISO and ANSI writers: the worked byte examples, refusals,
// declared image size, segment renumbering and round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/formats/iso_ansi/serializador_ansi.h"
#include "features/formats/iso_ansi/serializador_iso.h"
#include "finger_record_fixtures.h"

namespace ridgel {
namespace {

using test::finger::hexBytes;
using test::finger::makeTemplate;
using test::finger::writeFormat;
using MinutiaSpec = test::finger::RecordMinutiaSpec;

int circularDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

TEST(FingerRecordWriter, WorkedExamples) {
  const auto t = test::finger::workedExampleTemplate();
  EXPECT_EQ(writeFormat(*t, kFormatIso),
            hexBytes("464d5200 20323000 0000003c 0000 012c 0190 00c5 00c5 01 00"
                    "00003c02 4064 0078 95 00 808c 005a 0e 00"
                    "0012 0002 0002 00 00 1001 0008 53454700 0100 0001"));
  EXPECT_EQ(writeFormat(*t, kFormatAnsi),
            hexBytes("464d5200 20323000 0038 52440600 0000 012c 0190 00c5 00c5 01 00"
                    "00003c02 4064 0078 69 00 808c 005a 0a 00"
                    "000c 1001 000c 53454700 0100 0001"));
}

TEST(FingerRecordWriter, BufferTooSmallWritesNothing) {
  const auto t = test::finger::workedExampleTemplate();
  for (int code : {kFormatIso, kFormatAnsi}) {
    const size_t length = writeFormat(*t, code).size();
    std::vector<uint8_t> out(length, 0x5A);
    int size = static_cast<int>(length) - 1;
    EXPECT_EQ(t->serializaFormato(out.data(), &size, code), nullptr) << code;
    EXPECT_EQ(size, static_cast<int>(length) - 1);
    EXPECT_EQ(out, std::vector<uint8_t>(length, 0x5A));
  }
}

// Templates that neither writer can store, or only one of them.
TEST(FingerRecordWriter, RefusesTemplatesThatDoNotFitTheRecord) {
  std::vector<MinutiaSpec> many(256, {10, 10, 1, 0});
  std::vector<MinutiaSpec> manyCores(64, {10, 10, 10, 0});
  manyCores.push_back({5, 5, 1, 0});
  // 200 minutiae and 32500 segments: a "SEG" block of 65010 bytes fits the
  // ISO extended data but not the ANSI record's 16-bit length.
  std::vector<MinutiaSpec> two_hundred(200, {10, 10, 2, 0});
  std::vector<std::pair<int, int>> segs(32500, {0, 1});
  std::vector<std::pair<int, int>> tooManySegs(32763, {0, 1});
  struct Case {
    const char* name;
    std::unique_ptr<RdTemplate> t;
    bool iso;
    bool ansi;
  } cases[] = {
      {"256 ridge minutiae", makeTemplate(many, {}, 300, 300, 50), false, false},
      {"64 cores", makeTemplate(manyCores, {}, 300, 300, 50), false, true},
      {"negative x", makeTemplate({{-1, 5, 1, 0}}, {}, 300, 300, 50), false, false},
      {"negative core y", makeTemplate({{1, 5, 1, 0}, {1, -5, 10, 0}}, {}, 300, 300, 50), false, false},
      {"x beyond 14 bits", makeTemplate({{16384, 5, 1, 0}}, {}, 30000, 300, 50), false, false},
      {"x at 14 bits", makeTemplate({{16383, 5, 1, 0}}, {}, 300, 300, 50), true, true},
      {"width above 16 bits", makeTemplate({{1, 5, 1, 0}}, {}, 70000, 300, 50), false, false},
      {"32500 segments", makeTemplate(two_hundred, segs, 300, 300, 50), true, false},
      {"32763 segments", makeTemplate(two_hundred, tooManySegs, 300, 300, 50), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!writeFormat(*c.t, kFormatIso).empty(), c.iso) << c.name;
    EXPECT_EQ(!writeFormat(*c.t, kFormatAnsi).empty(), c.ansi) << c.name;
  }
}

TEST(FingerRecordWriter, DeclaredSizeCoversEveryCoordinate) {
  // The image was 300 x 200 but minutiae lie at x 350 and y 260.
  const auto t = makeTemplate({{350, 20, 1, 0}, {10, 260, 2, 0}, {5, 270, 10, 0}}, {}, 300,
                              200, 50);
  const std::vector<uint8_t> iso = writeFormat(*t, kFormatIso);
  ASSERT_FALSE(iso.empty());
  EXPECT_EQ(loadU16BE(&iso[14]), 350);
  EXPECT_EQ(loadU16BE(&iso[16]), 270);
  EXPECT_EQ(loadU16BE(&iso[28]), 0x4000 | 350);  // no zero entry
  const std::vector<uint8_t> ansi = writeFormat(*t, kFormatAnsi);
  ASSERT_FALSE(ansi.empty());
  EXPECT_EQ(loadU16BE(&ansi[16]), 350);
  EXPECT_EQ(loadU16BE(&ansi[18]), 270);
  // A template of unknown size 0 still declares a readable size.
  const auto empty = makeTemplate({}, {}, 0, 0, 50);
  const std::vector<uint8_t> ansiEmpty = writeFormat(*empty, kFormatAnsi);
  ASSERT_FALSE(ansiEmpty.empty());
  EXPECT_EQ(loadU16BE(&ansiEmpty[16]), 1);
}

TEST(FingerRecordWriter, IsoSegmentsUseRidgeNumbersAndSkipOtherMinutiae) {
  // Minutiae: core, ending, other (type 0), bifurcation, delta.
  const auto t = makeTemplate(
      {{50, 50, 10, 0}, {10, 10, 1, 0}, {20, 20, 0, 0}, {30, 30, 2, 0}, {60, 60, 11, 0}},
      {{1, 3}, {0, 1}, {1, 2}, {3, 4}, {3, 1}, {7, 1}}, 300, 300, 50);
  const std::vector<uint8_t> iso = writeFormat(*t, kFormatIso);
  ASSERT_FALSE(iso.empty());
  EXPECT_EQ(iso[27], 2);  // ridge minutiae only
  // Core and delta block after the two entries: one core, one delta.
  const size_t ext = 28 + 2 * 6;
  EXPECT_EQ(std::vector<uint8_t>(iso.begin() + ext + 2, iso.begin() + ext + 16),
            hexBytes("0002 000a 01 0032 0032 01 003c 003c"));
  // "SEG" block: two pairs, (0,1) and (1,0).
  EXPECT_EQ(std::vector<uint8_t>(iso.begin() + ext + 16, iso.end()),
            hexBytes("1001 000a 53454700 0200 0001 0100"));
}

TEST(FingerRecordWriter, IsoRoundTripKeepsOrderAnglesAndSegments) {
  std::vector<MinutiaSpec> listed;
  for (int i = 0; i < 40; ++i) {
    listed.push_back({10 + 7 * i, 400 - 9 * i, 1 + i % 2, (i * 37) % 360});
  }
  listed.insert(listed.begin() + 5, {77, 88, 10, 45});   // core among ridge minutiae
  listed.insert(listed.begin() + 9, {99, 111, 11, 90});  // delta
  listed.push_back({123, 45, 10, 0});
  const auto t = makeTemplate(listed, {{0, 1}, {2, 3}, {6, 4}, {10, 41}}, 500, 500, 77);
  const std::vector<uint8_t> bytes = writeFormat(*t, kFormatIso);
  ASSERT_FALSE(bytes.empty());

  RdTemplate back(1, 1);
  const unsigned char* end =
      SerializadorISO().deserializa(&back, ByteView(bytes.data(), bytes.size()));
  ASSERT_EQ(end, bytes.data() + bytes.size());
  ASSERT_EQ(back.minutiaCount, 43);
  EXPECT_EQ(back.quality, 77);
  // Ridge minutiae in template order, then the cores, then the delta.
  std::vector<const MinutiaSpec*> expected;
  for (const MinutiaSpec& s : listed) {
    if (s.type <= 2) expected.push_back(&s);
  }
  for (const MinutiaSpec& s : listed) {
    if (s.type == 10) expected.push_back(&s);
  }
  for (const MinutiaSpec& s : listed) {
    if (s.type == 11) expected.push_back(&s);
  }
  for (int i = 0; i < back.minutiaCount; ++i) {
    const Minutia& m = back.minutiae[i];
    const MinutiaSpec& s = *expected[static_cast<size_t>(i)];
    EXPECT_EQ(m.x, s.x) << i;
    EXPECT_EQ(m.y, s.y) << i;
    EXPECT_EQ(m.type, s.type) << i;
    if (s.type <= 2) {
      EXPECT_LE(circularDistance(m.angle, s.angle), 2) << i;
    } else {
      EXPECT_EQ(m.angle, 0) << i;  // written without an angle
    }
  }
  // Segments in ridge numbers: (0,1), (2,3); (6,4) -> (5,4) past the core;
  // (10,41) -> (8,39) past the core and the delta.
  ASSERT_EQ(back.segmentCount, 4);
  const int pairs[4][2] = {{0, 1}, {2, 3}, {5, 4}, {8, 39}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.segments[i].a, pairs[i][0]);
    EXPECT_EQ(back.segments[i].b, pairs[i][1]);
    EXPECT_EQ(back.segments[i].attribute, kSegmentAttributeUnknown);
  }
  EXPECT_EQ(back.segments[0].length, 11);  // (10,400)-(17,391): sqrt(130)
}

TEST(FingerRecordWriter, AnsiRoundTripMakesCoresEndingsAndAnglesEven) {
  std::vector<MinutiaSpec> listed;
  for (int a = 0; a < 360; a += 7) listed.push_back({a, 360 - a, a % 3 == 0 ? 2 : 1, a});
  listed.push_back({200, 210, 10, 33});
  listed.push_back({220, 230, 11, 181});
  listed.push_back({240, 250, 0, 359});
  const auto t = makeTemplate(listed, {{0, 1}, {3, 2}}, 400, 400, 101);
  const std::vector<uint8_t> bytes = writeFormat(*t, kFormatAnsi);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[28], 60);  // quality above 100 is written as 60

  RdTemplate back(1, 1);
  ASSERT_EQ(SerializadorANSI().deserializa(&back, ByteView(bytes.data(), bytes.size())),
            bytes.data() + bytes.size());
  ASSERT_EQ(back.minutiaCount, static_cast<int>(listed.size()));
  for (size_t i = 0; i < listed.size(); ++i) {
    const Minutia& m = back.minutiae[i];
    EXPECT_EQ(m.x, listed[i].x);
    EXPECT_EQ(m.y, listed[i].y);
    EXPECT_EQ(m.type, listed[i].type == 2 ? 2 : 1) << i;
    EXPECT_EQ(m.angle, listed[i].angle - listed[i].angle % 2) << i;
  }
  ASSERT_EQ(back.segmentCount, 2);
  EXPECT_EQ(back.segments[1].a, 3);
  EXPECT_EQ(back.segments[1].b, 2);
}

// An angle byte reads back as a degree that writes the same byte (for ISO
// the largest one), so a template angle comes back within one degree of
// itself and a record read and written again keeps its bytes, pass after
// pass; an ISO record taken through ANSI and back settles after one pass,
// an ANSI record taken through ISO and back keeps its bytes.
TEST(FingerRecordWriter, RecordsReadAndWrittenAgainKeepTheirBytes) {
  using finger_record::ansiAngleByte;
  using finger_record::ansiAngleDegrees;
  using finger_record::isoAngleByte;
  using finger_record::isoAngleDegrees;
  for (int b = 0; b < 256; ++b) {
    const int degrees = isoAngleDegrees(static_cast<uint8_t>(b));
    EXPECT_EQ(isoAngleByte(degrees), b) << b;
    EXPECT_NE(isoAngleByte(degrees + 1), b) << b;
  }
  for (int b = 0; b < 180; ++b) {
    EXPECT_EQ(ansiAngleByte(ansiAngleDegrees(static_cast<uint8_t>(b))), b) << b;
  }
  for (int a = 0; a < 360; ++a) {
    EXPECT_LE((isoAngleDegrees(isoAngleByte(a)) - a + 360) % 360, 1) << a;
  }
  const auto throughAnsi = [&](int b) {
    return isoAngleByte(ansiAngleDegrees(ansiAngleByte(isoAngleDegrees(static_cast<uint8_t>(b)))));
  };
  for (int b = 0; b < 256; ++b) {
    const int once = throughAnsi(b);
    EXPECT_EQ(throughAnsi(once), once) << b;
    EXPECT_LE(std::abs(once - b), 1) << b;
  }
  for (int b = 0; b < 180; ++b) {
    const int iso = isoAngleByte(ansiAngleDegrees(static_cast<uint8_t>(b)));
    EXPECT_EQ(ansiAngleByte(isoAngleDegrees(static_cast<uint8_t>(iso))), b) << b;
  }

  std::vector<MinutiaSpec> listed;
  for (int i = 0; i < 255; ++i) {
    listed.push_back({10 + i, 20 + (i * 7) % 300, 1 + i % 2, i * 360 / 255});
  }
  const auto t = makeTemplate(listed, {{0, 1}, {1, 2}, {2, 0}}, 400, 400, 80);
  for (int code : {kFormatIso, kFormatAnsi}) {
    const std::vector<uint8_t> first = writeFormat(*t, code);
    ASSERT_FALSE(first.empty()) << code;
    std::vector<uint8_t> bytes = first;
    for (int pass = 1; pass <= 10; ++pass) {
      RdTemplate back(1, 1);
      const ByteView record(bytes.data(), bytes.size());
      ASSERT_NE(serializadorPorCodigo(code)->deserializa(&back, record), nullptr) << code;
      bytes = writeFormat(back, code);
      ASSERT_EQ(bytes, first) << code << " pass " << pass;
    }
  }
}

TEST(FingerRecordWriter, RegistryReadsEachRecordWithItsOwnReader) {
  const auto t = test::finger::workedExampleTemplate();
  for (int code : {kFormatIso, kFormatAnsi}) {
    const std::vector<uint8_t> bytes = writeFormat(*t, code);
    const SerializadorTemplate* s = serializadorPorBuffer(ByteView(bytes.data(), bytes.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->codigoFormato(), code);
    EXPECT_EQ(s->tamanhoRegistro(ByteView(bytes.data(), bytes.size())), 0);
    EXPECT_EQ(s->classeImpressao(ByteView(bytes.data(), bytes.size())), kClassUnknown);

    // Both with a known length and, as the C API reads, without one.
    RdTemplate bounded(1, 1);
    EXPECT_EQ(bounded.deserializeBounded(ByteView(bytes.data(), bytes.size())),
              bytes.data() + bytes.size());
    RdTemplate unbounded(1, 1);
    EXPECT_EQ(unbounded.deserializa(bytes.data()), bytes.data() + bytes.size());
    EXPECT_EQ(unbounded.minutiaCount, 2);
    EXPECT_EQ(unbounded.segmentCount, 1);
    EXPECT_EQ(unbounded.width, 300);
    EXPECT_EQ(unbounded.height, 400);
  }
}

// Fuzz fault: an ISO record whose two minutiae have type 0 ("other") is
// read, but the ISO writer writes only endings and bifurcations, so it
// wrote a view of 0 minutiae, which the ISO reader refuses. It now refuses
// the template; ANSI (which writes every minutia) still stores it.
TEST(FingerRecordWriter, IsoRefusesTemplateWithoutRidgeMinutiae) {
  const std::vector<uint8_t> record = hexBytes(
      "46 4d 52 00 20 32 30 00 00 00 00 2a 00 00 01 f4 01 f4 00 c5 00 c5 01 00"
      " 00 00 3c 02 00 64 00 78 40 00 00 c8 00 96 80 00 00 00");
  RdTemplate t;
  ASSERT_NE(t.deserializeBounded(ByteView(record.data(), record.size())), nullptr);
  ASSERT_EQ(t.minutiaCount, 2);
  EXPECT_TRUE(writeFormat(t, kFormatIso).empty());
  EXPECT_FALSE(writeFormat(t, kFormatAnsi).empty());
}

}  // namespace
}  // namespace ridgel
