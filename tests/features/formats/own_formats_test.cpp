// Formats 1, 2 and 3: worked byte strings, round trips and the readers'
// rejection rules.
#include <gtest/gtest.h>

#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using test::deserialize;
using test::hexBytes;
using test::makeTemplate;
using test::serialize;

const char kFormat1Example[] =
    "a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01";
// The example template in format 2: origin at its smallest x and y.
const char kFormat2Written[] = "a7 ff 02 64 00 5a 00 02 00 0f 0f 14 00 64";
// The same template as earlier writers stored it, with the origin at the
// mean position - 255; such records stay readable as they are.
const char kFormat2Example[] = "a7 ff 02 79 ff 6a ff 02 75 87 0f 89 78 64";

std::unique_ptr<RdTemplate> exampleTemplate() {
  return makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
}

void expectMinutia(const Minutia& m, int x, int y, int type, int angle) {
  EXPECT_EQ(m.x, x);
  EXPECT_EQ(m.y, y);
  EXPECT_EQ(m.type, type);
  EXPECT_EQ(m.angle, angle);
}

TEST(Format1, WritesWorkedExample) {
  auto t = exampleTemplate();
  EXPECT_EQ(serialize(*t, kFormat1), hexBytes(kFormat1Example));
}

TEST(Format1, ReadsWorkedExampleAndRecomputesSegments) {
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, hexBytes(kFormat1Example)));
  ASSERT_EQ(t.minutiaCount, 2);
  expectMinutia(t.minutiae[0], 100, 120, 1, 30);
  expectMinutia(t.minutiae[1], 140, 90, 2, 200);
  ASSERT_EQ(t.segmentCount, 1);
  EXPECT_EQ(t.segments[0].length, 50);
  EXPECT_EQ(t.segments[0].angle, 37);
  EXPECT_EQ(t.segments[0].attribute, kSegmentAttributeUnknown);
}

TEST(Format2, WritesWorkedExample) {
  auto t = exampleTemplate();
  EXPECT_EQ(serialize(*t, kFormat2), hexBytes(kFormat2Written));
}

TEST(Format2, ReadsStoredRecordsAsEndingsOnTheirOriginsGrid) {
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, hexBytes(kFormat2Written)));
  ASSERT_EQ(t.minutiaCount, 2);
  expectMinutia(t.minutiae[0], 100, 120, 1, 30);
  expectMinutia(t.minutiae[1], 140, 90, 1, 200);

  // A record of the earlier origin rule reads as it always did, and
  // rewriting it keeps its minutiae where they were.
  RdTemplate old;
  ASSERT_TRUE(deserialize(old, hexBytes(kFormat2Example)));
  ASSERT_EQ(old.minutiaCount, 2);
  expectMinutia(old.minutiae[0], 99, 120, 1, 30);
  expectMinutia(old.minutiae[1], 139, 90, 1, 200);
  const std::vector<uint8_t> rewritten = serialize(old, kFormat2);
  EXPECT_EQ(rewritten, hexBytes("a7 ff 02 63 00 5a 00 02 00 0f 0f 14 00 64"));
  RdTemplate back;
  ASSERT_TRUE(deserialize(back, rewritten));
  EXPECT_TRUE(old.templatesIguais(back));
}

TEST(Format2, RewritesKeepTheirBytesAfterTheFirstPass) {
  // Even x and odd y around an even mean, one even y, a minutia on the
  // frame's left edge; odd angles, 359 and a loaded 360. Halved from the
  // mean position - 255 alone these would come back one pixel further left
  // and up on every pass, and the one at x = 0 would leave the frame.
  auto t = makeTemplate({{0, 51, 1, 31},
                         {100, 61, 2, 359},
                         {104, 130, 1, 360},
                         {130, 71, 2, 1},
                         {132, 201, 1, 180},
                         {66, 81, 2, 271}},
                        {{0, 1}});
  const std::vector<uint8_t> first = serialize(*t, kFormat2);
  ASSERT_EQ(first.size(), 8u + 3 * 6);
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 3, first.begin() + 7),
            hexBytes("00 00 32 00"));  // origin (0, 50): the smallest x and y,
                                       // y on the mean corner's grid
  for (const int via : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatIso, kFormatAnsi}) {
    SCOPED_TRACE(via);
    std::vector<uint8_t> bytes = first;
    for (int pass = 1; pass <= 3; ++pass) {
      RdTemplate a;
      ASSERT_TRUE(deserialize(a, bytes));
      const std::vector<uint8_t> other = serialize(a, via);
      ASSERT_FALSE(other.empty());
      RdTemplate b;
      ASSERT_TRUE(deserialize(b, other));
      bytes = serialize(b, kFormat2);
      EXPECT_EQ(bytes, first) << "pass " << pass;
    }
  }
  // A record shrunk to a small buffer settles too.
  const std::vector<uint8_t> part = serialize(*t, kFormat2, 8 + 3 * 3);
  ASSERT_EQ(part.size(), 8u + 3 * 3);
  RdTemplate a;
  ASSERT_TRUE(deserialize(a, part));
  EXPECT_EQ(serialize(a, kFormat2, 8 + 3 * 3), part);
}

TEST(Format2, SamplesExactlyTheEntriesTheBufferHolds) {
  // 40 window minutiae into 8 + 3 x 10 bytes: exactly 10 entries, 38 bytes,
  // spread from the first to the last window minutia.
  auto t = std::make_unique<RdTemplate>(0, 0);
  for (int i = 0; i < 40; ++i) {
    t->adicionaMinuciaExata(test::makeMinutia(200 + 4 * i, 200 + 2 * i, 1, 2 * i));
  }
  std::vector<uint8_t> out = serialize(*t, kFormat2, 38);
  ASSERT_EQ(out.size(), 38u);
  EXPECT_EQ(out[7], 10);
  RdTemplate back;
  ASSERT_TRUE(deserialize(back, out));
  ASSERT_EQ(back.minutiaCount, 10);
  EXPECT_EQ(back.minutiae[0].angle, 0);    // window minutia 0
  EXPECT_EQ(back.minutiae[9].angle, 78);   // window minutia 39
  EXPECT_EQ(back.minutiae[1].angle, 8);    // round(39 / 9) = 4

  // e = 1 takes the first window minutia.
  out = serialize(*t, kFormat2, 11);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[7], 1);
  EXPECT_EQ(out[10], 0);
}

TEST(Format2, LeavesOutMinutiaeOutsideTheWindow) {
  // Mean x 250, window corner -5: the minutia at x = 700 lies 705 pixels
  // right of it, outside the 509-pixel window. The others are stored on
  // the corner's grid of odd x, so they come back at x = 99.
  auto t = makeTemplate({{100, 100, 1, 0}, {100, 110, 1, 0}, {100, 120, 1, 0}, {700, 100, 1, 0}});
  std::vector<uint8_t> out = serialize(*t, kFormat2);
  ASSERT_EQ(out.size(), 8u + 3 * 3);
  RdTemplate back;
  ASSERT_TRUE(deserialize(back, out));
  ASSERT_EQ(back.minutiaCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.minutiae[i].x, 99);
}

TEST(Format2, WriterRefusesWhatCannotBeRead) {
  auto empty = std::make_unique<RdTemplate>(0, 0);
  EXPECT_TRUE(serialize(*empty, kFormat2).empty());
  auto t = exampleTemplate();
  for (int capacity = 0; capacity <= 10; ++capacity) {
    std::vector<uint8_t> buffer(16, 0xEE);
    int size = capacity;
    EXPECT_EQ(t->serializaFormato(buffer.data(), &size, kFormat2), nullptr) << capacity;
    EXPECT_EQ(size, capacity);
    for (size_t i = 0; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << capacity;
  }
}

TEST(Format3, RoundTripKeepsEverything) {
  auto t = makeTemplate({{10, 20, 1, 90}, {30, 40, 2, 180}, {50, 10, 10, 0}}, {{0, 1}, {1, 2}});
  t->quality = 77;
  t->fingerprintClass = kClassWhorl;
  t->minutiae[1].curveIndex = 1;
  t->minutiae[1].curvePoint = 12;
  t->segments[0].attribute = 5;
  t->pointCount = 4;
  t->points()[0] = {1, 2};
  t->points()[1] = {3, 4};
  t->points()[2] = {5, 6};
  t->points()[3] = {7, 8};
  t->polylineCount = 2;
  t->polylines()[0] = {0, 1};
  t->polylines()[1] = {2, 3};
  std::vector<uint8_t> bytes = serialize(*t, kFormat3);
  ASSERT_EQ(bytes.size(), 13u + 9 * 3 + 5 * 2 + 4 * 4 + 4 * 2);

  RdTemplate back;
  ASSERT_TRUE(deserialize(back, bytes));
  EXPECT_EQ(back.quality, 77);
  EXPECT_EQ(back.fingerprintClass, kClassWhorl);
  ASSERT_EQ(back.minutiaCount, 3);
  expectMinutia(back.minutiae[1], 30, 40, 2, 180);
  EXPECT_EQ(back.minutiae[1].curveIndex, 1);
  EXPECT_EQ(back.minutiae[1].curvePoint, 1);
  EXPECT_EQ(back.minutiae[0].curvePoint, 0);
  ASSERT_EQ(back.segmentCount, 2);
  EXPECT_EQ(back.segments[0].attribute, kSegmentAttributeUnknown);
  EXPECT_EQ(back.segments[0].length, t->segments[0].length);
  EXPECT_EQ(back.segments[1].angle, t->segments[1].angle);
  ASSERT_EQ(back.pointCount, 4);
  EXPECT_EQ(back.points()[3].y, 8);
  ASSERT_EQ(back.polylineCount, 2);
  EXPECT_EQ(back.polylines()[1].first, 2);
  EXPECT_EQ(back.polylines()[1].last, 3);
}

TEST(OwnFormats, RoundTripThroughEachOther) {
  auto t = exampleTemplate();
  std::vector<uint8_t> f1 = serialize(*t, kFormat1);
  RdTemplate a;
  ASSERT_TRUE(deserialize(a, f1));
  std::vector<uint8_t> f3 = serialize(a, kFormat3);
  RdTemplate b;
  ASSERT_TRUE(deserialize(b, f3));
  EXPECT_TRUE(a.templatesIguais(b));
  EXPECT_EQ(serialize(b, kFormat1), f1);
}

// Bytes of the worked format-1 record with one field replaced.
struct Corruption {
  const char* name;
  size_t offset;
  std::vector<uint8_t> bytes;
};

TEST(Format1, RejectsInvalidFields) {
  const std::vector<Corruption> cases = {
      {"bad magic", 1, {0x00}},
      {"no minutiae", 3, {0x00}},
      {"x at maxX", 4, {0x80, 0x02}},         // 640
      {"y at maxY", 6, {0x80, 0x02}},
      {"negative angle", 9, {0xff, 0xff}},
      {"angle above 360", 9, {0x69, 0x01}},   // 361
      {"no segments", 18, {0x00, 0x00}},
      {"negative segment count", 18, {0xff, 0xff}},
      {"segment index = n", 21, {0x02}},
  };
  for (const Corruption& c : cases) {
    std::vector<uint8_t> bytes = hexBytes(kFormat1Example);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    RdTemplate t;
    EXPECT_FALSE(deserialize(t, bytes)) << c.name;
  }
}

TEST(Format1, BoundaryValuesAccepted) {
  const std::vector<Corruption> cases = {
      {"x = maxX - 1", 4, {0x7f, 0x02}},
      {"negative x", 4, {0xf6, 0xff}},
      {"angle 360", 9, {0x68, 0x01}},
  };
  for (const Corruption& c : cases) {
    std::vector<uint8_t> bytes = hexBytes(kFormat1Example);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    RdTemplate t;
    EXPECT_TRUE(deserialize(t, bytes)) << c.name;
  }
}

TEST(Format1, WriterRefusesCountsAndIndicesThatDoNotFit) {
  std::vector<Minutia> many(256);
  for (int i = 0; i < 256; ++i) many[i] = test::makeMinutia(i, i, 1, 0);
  RdTemplate t(0, 0);
  Segment s = test::makeSegment(0, 1);
  t.carregaMinuciasSegmentos(many.data(), &s, 256, 1);
  EXPECT_TRUE(serialize(t, kFormat1).empty());  // 256 minutiae

  t.removeUltimasMinucias(1);                  // 255 left: fits
  EXPECT_FALSE(serialize(t, kFormat1).empty());

  // A segment index above 255 needs more than 255 minutiae; fake the
  // index to check the writer's own test.
  t.segments[0].b = 256;
  EXPECT_TRUE(serialize(t, kFormat1).empty());
}

TEST(Format2, RejectsInvalidFields) {
  const std::vector<Corruption> cases = {
      {"no entries", 7, {0x00}},
      {"angle byte 180", 10, {180}},
  };
  for (const Corruption& c : cases) {
    std::vector<uint8_t> bytes = hexBytes(kFormat2Example);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    RdTemplate t;
    EXPECT_FALSE(deserialize(t, bytes)) << c.name;
  }
  // Angle byte 179 gives 358; a byte at or above maxX is refused.
  std::vector<uint8_t> bytes = hexBytes(kFormat2Example);
  bytes[10] = 179;
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, bytes));
  EXPECT_EQ(t.minutiae[0].angle, 358);

  const TemplateLimits narrowLimits{100, 640, 10, 10};
  RdTemplate narrow(&narrowLimits);
  EXPECT_FALSE(deserialize(narrow, hexBytes(kFormat2Example)));  // bx = 117
}

// A format-3 record with n = 2, m = 1, P = 2, L = 1 (48 bytes):
// n at 5, minutiae at 7, m at 25, segment at 27, P at 32, points at 34,
// L at 42, polyline at 44.
std::vector<uint8_t> smallFormat3() {
  auto t = exampleTemplate();
  t->pointCount = 2;
  t->points()[0] = {1, 1};
  t->points()[1] = {5, 1};
  t->polylineCount = 1;
  t->polylines()[0] = {0, 1};
  return serialize(*t, kFormat3);
}

TEST(Format3, RejectsInvalidFields) {
  ASSERT_EQ(smallFormat3().size(), 48u);
  const std::vector<Corruption> cases = {
      {"no minutiae", 5, {0x00, 0x00}},
      {"x at maxX", 7, {0x80, 0x02}},
      {"angle above 360", 12, {0x69, 0x01}},
      {"no segments", 25, {0x00, 0x00}},
      {"segment index = n", 29, {0x02, 0x00}},
      {"negative point count", 32, {0xff, 0xff}},
      {"negative polyline count", 42, {0xff, 0xff}},
      {"polyline count 10001", 42, {0x11, 0x27}},
      {"first > last", 44, {0x01, 0x00, 0x00, 0x00}},
      {"last = P", 44, {0x00, 0x00, 0x02, 0x00}},
      {"negative first", 44, {0xff, 0xff, 0x01, 0x00}},
  };
  for (const Corruption& c : cases) {
    std::vector<uint8_t> bytes = smallFormat3();
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    RdTemplate t;
    EXPECT_FALSE(deserialize(t, bytes)) << c.name;
  }
  RdTemplate t;
  EXPECT_TRUE(deserialize(t, smallFormat3()));
}

TEST(Format3, WriterRefusesCountsThatDoNotFit) {
  RdTemplate t(0, 40000);
  std::vector<Minutia> two = {test::makeMinutia(1, 1, 1, 0), test::makeMinutia(9, 9, 1, 0)};
  std::vector<Segment> many(32768, test::makeSegment(0, 1));
  t.carregaMinuciasSegmentos(two.data(), many.data(), 2, 32768);
  EXPECT_TRUE(serialize(t, kFormat3, 1 << 20).empty());
  t.reduzSegmentos(1);
  EXPECT_FALSE(serialize(t, kFormat3, 1 << 20).empty());
  t.pointCount = 32768;  // the store holds it; the i16 field does not
  EXPECT_TRUE(serialize(t, kFormat3, 1 << 20).empty());
}

// Fuzz fault: an ISO record with a single ridge minutia is read (no segment
// can be derived), and formats 1 and 3 wrote it with a segment count of 0,
// a record their own readers refuse. The writers now refuse the template.
TEST(OwnFormats, WritersRefuseTemplatesWithoutSegments) {
  const char kIsoOneMinutia[] =
      "46 4d 52 00 20 32 30 00 00 00 00 24 00 00 01 f4 01 f4 00 c5 00 c5 01 00"
      " 00 00 3c 01 40 64 00 78 40 00 00 00";
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, hexBytes(kIsoOneMinutia)));
  ASSERT_EQ(t.minutiaCount, 1);
  ASSERT_EQ(t.segmentCount, 0);
  EXPECT_TRUE(serialize(t, kFormat1).empty());
  EXPECT_TRUE(serialize(t, kFormat3).empty());
  // Formats that can carry it still write it, and read it back.
  for (int code : {kFormat2, kFormatIso, kFormatAnsi}) {
    const std::vector<uint8_t> record = serialize(t, code);
    ASSERT_FALSE(record.empty()) << code;
    RdTemplate back;
    EXPECT_NE(serializadorPorCodigo(code)->deserializa(&back, ByteView(record.data(), record.size())),
              nullptr)
        << code;
  }
}

// Fuzz fault: minutiae at x = -32768 and x = 639 are 33407 apart; the
// segment length was converted to i16 out of range (undefined behaviour).
// The length now saturates at 32767.
TEST(Format1, SegmentLengthOfFarApartMinutiaeSaturates) {
  const char kFarApart[] =
      "a7 ff 01 02 00 80 00 00 01 00 00 7f 02 00 00 01 00 00 01 00 00 01";
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, hexBytes(kFarApart)));
  ASSERT_EQ(t.segmentCount, 1);
  EXPECT_EQ(t.segments[0].length, 32767);
  EXPECT_EQ(t.segments[0].angle, 0);
}

}  // namespace
}  // namespace ridgel
