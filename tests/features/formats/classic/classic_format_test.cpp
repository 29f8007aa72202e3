// Tests of the classic template format: round trips through the registry,
// the header answers, and a table of damaged records.
#include "features/formats/classic/serializador_template_classico.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

// A classic record described field by field, so that a test can damage one.
struct ClassicRecord {
  // One stored minutia as the record lays it out: a 2-byte x, a 2-byte y, a 1-byte type and a
  // 2-byte angle. That is 7 bytes, the 7 in the size checks below.
  struct M {
    int16_t x, y;
    uint8_t type;
    int16_t angle;
  };
  // One stored segment takes five 2-byte fields, 10 bytes in all. The fields a and b index the
  // minutiae vector, so values outside 0..n-1 make the record invalid.
  struct S {
    int16_t a, b, angle, length, attribute;
  };
  // The defaults form a record that the reader accepts, and each damage case changes one field
  // from here. Versions 257, 260 and 261 are read, while 256 is refused.
  int16_t version = 260;
  uint8_t marker = 0xFF;
  uint8_t quality = 77;
  int32_t height = 500;
  int32_t resolution = 500;
  int32_t fingerprintClass = 3;
  // All three minutiae lie inside the 500 x 500 coordinate limits, with angles within 0..360.
  std::vector<M> minutiae = {{100, 100, 1, 10}, {150, 120, 2, 200}, {120, 180, 1, 359}};
  std::vector<S> segments = {{0, 1, 158, 54, 255}, {2, 1, 63, 65, 63}};
  int64_t segmentCountField = -1;  // -1: the real count
  size_t cut = 0;                  // bytes dropped from the end

  // Writes little-endian, low byte first: 41 fixed bytes, plus 7 per minutia, plus 10 per segment.
  // With the defaults that is 41 + 21 + 20 = 82 bytes. The quality lands at byte offset 9, which
  // the round-trip test reads back.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b;
    auto put = [&](uint64_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    put(10000, 4);
    put(marker, 1);
    put(uint16_t(version), 2);
    put(28, 2);
    put(quality, 1);
    put(12, 2);
    put(0, 8);
    put(uint32_t(height), 4);
    put(uint32_t(resolution), 4);
    put(uint32_t(fingerprintClass), 4);
    // The minutia count is a single byte, so a record can name at most 255 minutiae.
    put(minutiae.size(), 1);
    for (const M& m : minutiae) {
      put(uint16_t(m.x), 2);
      put(uint16_t(m.y), 2);
      put(m.type, 1);
      put(uint16_t(m.angle), 2);
    }
    // A nonnegative segmentCountField replaces the real count while the segment bytes still follow
    // the vector, so the declared count and the payload can disagree.
    put(uint32_t(segmentCountField >= 0 ? segmentCountField : int64_t(segments.size())), 4);
    for (const S& s : segments) {
      for (int16_t v : {s.a, s.b, s.angle, s.length, s.attribute}) put(uint16_t(v), 2);
    }
    // Four zero trailer bytes close the record, and the cut cases drop these first.
    put(0, 4);
    b.resize(b.size() - cut);
    return b;
  }
};

// Dereferences the registry lookup without a check; RegisteredInItsSlot asserts that the lookup is
// non-null.
const SerializadorTemplate& classic() { return *serializadorPorCodigo(kFormatClassic); }

TEST(ClassicFormat, RegisteredInItsSlot) {
  ASSERT_NE(serializadorPorCodigo(kFormatClassic), nullptr);
  // Both the list position and the mapping of external code 100 are fixed, so moving the entry in
  // the registry breaks this test.
  EXPECT_EQ(listaSerializadores[5], serializadorPorCodigo(kFormatClassic));
  EXPECT_EQ(internalFormatCode(100), kFormatClassic);
}

TEST(ClassicFormat, HeaderAnswers) {
  ClassicRecord rec;
  std::vector<uint8_t> b = rec.bytes();
  ByteView view(b.data(), b.size());
  EXPECT_TRUE(classic().reconhece(view));
  // The size comes from the header fields alone and must equal the number of bytes built: 82 for
  // three minutiae and two segments.
  EXPECT_EQ(classic().tamanhoRegistro(view), 41 + 7 * 3 + 10 * 2);
  EXPECT_EQ(int(b.size()), 41 + 7 * 3 + 10 * 2);
  EXPECT_EQ(classic().classeImpressao(view), 3);
  EXPECT_EQ(classeImpressaoPorBuffer(view), 3);
  EXPECT_EQ(serializadorPorBuffer(view), &classic());

  rec.version = 256;
  b = rec.bytes();
  EXPECT_FALSE(classic().reconhece(ByteView(b.data(), b.size())));
  // Six bytes end after the low byte of the version, which occupies offsets 5 and 6.
  EXPECT_FALSE(classic().reconhece(ByteView(b.data(), 6)));  // version cut short
  // Forty bytes are one short of the 41-byte fixed part, so no record size can be worked out and 0
  // comes back.
  EXPECT_EQ(classic().tamanhoRegistro(ByteView(b.data(), 40)), 0);
}

TEST(ClassicFormat, RoundTripKeepsEveryStoredField) {
  RdTemplate t(&kContextTemplateLimits);
  // The point (499, 500) puts y exactly on the limit, and it must survive the round trip.
  const std::vector<std::pair<int, int>> pts = {{10, 20}, {60, 25}, {30, 90}, {200, 240}, {499, 500}};
  ASSERT_TRUE(t.reserveMinutiae(int(pts.size())));
  t.minutiaCount = int(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    Minutia m;
    m.x = int16_t(pts[i].first);
    m.y = int16_t(pts[i].second);
    m.type = i % 2 ? kMinutiaBifurcation : kMinutiaEnding;
    // The angles are 0, 70, 140, 210 and 280, all inside 0..360.
    m.angle = int16_t(i * 70);
    t.minutiae[i] = m;
  }
  t.geraSegmentosPadrao();
  ASSERT_GT(t.segmentCount, 0);
  t.segments[0].attribute = 17;
  t.quality = 100;
  t.fingerprintClass = kClassWhorl;
  t.height = 640;  // the caller's image height, above the coordinate limits

  // Five spare bytes filled with 0xEE show any write beyond the reported size, so buffer[size]
  // must still hold 0xEE.
  std::vector<uint8_t> buffer(t.tamanhoSerializado() + 5, 0xEE);
  int size = int(buffer.size());
  unsigned char* end = t.serializaFormato(buffer.data(), &size, kFormatClassic);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(size, t.tamanhoSerializado());
  EXPECT_EQ(end, buffer.data() + size);
  EXPECT_EQ(buffer[size], 0xEE);

  RdTemplate back(&kContextTemplateLimits);
  // Reading with no length must end exactly where the writer stopped.
  EXPECT_EQ(back.deserializa(buffer.data()), buffer.data() + size);
  EXPECT_TRUE(back.templatesIguais(t));
  EXPECT_EQ(back.quality, 100);
  EXPECT_EQ(back.fingerprintClass, kClassWhorl);
  EXPECT_EQ(back.segments[0].attribute, 17);

  // Unknown quality is written as 60.
  t.quality = RdTemplate::kUnknownQuality;
  size = int(buffer.size());
  ASSERT_NE(t.serializaFormato(buffer.data(), &size, kFormatClassic), nullptr);
  EXPECT_EQ(buffer[9], 60);
}

TEST(ClassicFormat, ShortBufferWritesNothing) {
  RdTemplate t(&kContextTemplateLimits);
  ClassicRecord rec;
  std::vector<uint8_t> b = rec.bytes();
  ASSERT_NE(t.deserializeBounded(ByteView(b.data(), b.size())), nullptr);
  // This buffer is one byte smaller than the record needs. The writer must fail before writing
  // anything, leaving size and every 0xAB byte unchanged.
  std::vector<uint8_t> out(b.size() - 1, 0xAB);
  int size = int(out.size());
  EXPECT_EQ(t.serializaFormato(out.data(), &size, kFormatClassic), nullptr);
  EXPECT_EQ(size, int(out.size()));
  for (uint8_t byte : out) ASSERT_EQ(byte, 0xAB);
}

TEST(ClassicFormat, DamagedRecords) {
  struct Case {
    const char* name;
    std::function<void(ClassicRecord&)> damage;
    bool accepted;
  };
  // Where a limit exists, the cases test both sides of it: resolution from 200, x up to 500,
  // minutia angle 0..360, segment angle 0..179, and segment length 1..707, since the 500 x 500
  // diagonal is about 707.1. The expression -1 & 0xFFFFFFFF gives 4294967295, whose four bytes
  // read back as -1 when signed.
  const std::vector<Case> cases = {
      {"intact", [](ClassicRecord&) {}, true},
      {"marker not 0xFF", [](ClassicRecord& r) { r.marker = 0xFE; }, false},
      {"version 256", [](ClassicRecord& r) { r.version = 256; }, false},
      {"version 257", [](ClassicRecord& r) { r.version = 257; }, true},
      {"resolution 199", [](ClassicRecord& r) { r.resolution = 199; }, false},
      {"resolution 200", [](ClassicRecord& r) { r.resolution = 200; }, true},
      {"image height 600 above 500 x 500 limits", [](ClassicRecord& r) { r.height = 600; }, true},
      {"no minutiae", [](ClassicRecord& r) { r.minutiae.clear(); r.segments.clear(); }, false},
      {"x = maxX", [](ClassicRecord& r) { r.minutiae[0].x = 500; }, true},
      {"x = maxX + 1", [](ClassicRecord& r) { r.minutiae[0].x = 501; }, false},
      {"y = maxY + 1", [](ClassicRecord& r) { r.minutiae[1].y = 501; }, false},
      {"negative x", [](ClassicRecord& r) { r.minutiae[0].x = -32768; }, true},
      {"minutia angle -1", [](ClassicRecord& r) { r.minutiae[2].angle = -1; }, false},
      {"minutia angle 360", [](ClassicRecord& r) { r.minutiae[2].angle = 360; }, true},
      {"minutia angle 30000", [](ClassicRecord& r) { r.minutiae[2].angle = 30000; }, false},
      {"no segments", [](ClassicRecord& r) { r.segments.clear(); }, true},
      {"segment count -1", [](ClassicRecord& r) { r.segmentCountField = -1 & 0xFFFFFFFF; }, false},
      {"segment count 0x7fffffff", [](ClassicRecord& r) { r.segmentCountField = 0x7fffffff; }, false},
      {"segment count 32768", [](ClassicRecord& r) { r.segmentCountField = 32768; }, false},
      {"segment count above the bytes", [](ClassicRecord& r) { r.segmentCountField = 3; }, false},
      {"segment end a = n", [](ClassicRecord& r) { r.segments[0].a = 3; }, false},
      {"segment end b negative", [](ClassicRecord& r) { r.segments[1].b = -1; }, false},
      {"segment length 0", [](ClassicRecord& r) { r.segments[0].length = 0; }, false},
      {"segment length 707 (the diagonal)", [](ClassicRecord& r) { r.segments[0].length = 707; }, true},
      {"segment length 708", [](ClassicRecord& r) { r.segments[0].length = 708; }, false},
      {"segment angle 179", [](ClassicRecord& r) { r.segments[0].angle = 179; }, true},
      {"segment angle 180", [](ClassicRecord& r) { r.segments[0].angle = 180; }, false},
      {"segment angle 30000", [](ClassicRecord& r) { r.segments[0].angle = 30000; }, false},
      {"segment angle -1", [](ClassicRecord& r) { r.segments[0].angle = -1; }, false},
      {"trailer missing", [](ClassicRecord& r) { r.cut = 4; }, false},
      {"last segment cut", [](ClassicRecord& r) { r.cut = 5; }, false},
  };
  // The format's own reader and the template's bounded walker both read every record and must
  // agree on acceptance. An accepted record must be consumed to its last byte. So a declared count
  // of 3 segments with only 2 present fails, because it needs 92 bytes where 82 are given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassicRecord rec;
    c.damage(rec);
    const std::vector<uint8_t> b = rec.bytes();
    RdTemplate direct(&kContextTemplateLimits);
    const unsigned char* end = classic().deserializa(&direct, ByteView(b.data(), b.size()));
    EXPECT_EQ(end != nullptr, c.accepted);
    if (end != nullptr) {
      EXPECT_EQ(end, b.data() + b.size());
    }
    RdTemplate walked(&kContextTemplateLimits);
    EXPECT_EQ(walked.deserializeBounded(ByteView(b.data(), b.size())) != nullptr, c.accepted);
  }
}

TEST(ClassicFormat, EveryTruncationIsRejected) {
  const std::vector<uint8_t> full = ClassicRecord().bytes();
  // For the 82-byte default record the lengths run from 0 to 81, so every prefix, the empty one
  // included, must fail in both readers.
  for (size_t length = 0; length < full.size(); ++length) {
    // A fresh copy of exactly `length` bytes, so ASan sees any over-read.
    std::vector<uint8_t> b(full.begin(), full.begin() + length);
    RdTemplate t(&kContextTemplateLimits);
    EXPECT_EQ(classic().deserializa(&t, ByteView(b.data(), b.size())), nullptr) << length;
    EXPECT_EQ(t.deserializeBounded(ByteView(b.data(), b.size())), nullptr) << length;
  }
}

TEST(ClassicFormat, LengthlessReadStopsAtTheDeclaredRecord) {
  ClassicRecord rec;
  std::vector<uint8_t> b = rec.bytes();
  const size_t length = b.size();
  b.insert(b.end(), {1, 2, 3, 4, 5});
  RdTemplate t(&kContextTemplateLimits);
  // Reading without a length stops at the end that the header fields declare, leaving the five
  // appended bytes unread.
  EXPECT_EQ(t.deserializa(b.data()), b.data() + length);

  // A huge declared segment count in a short heap buffer is refused without
  // reading past the header.
  rec.segments.clear();
  rec.segmentCountField = 0x7fffffff;
  // This record is 41 + 21 bytes long yet declares about 2^31 segments of 10 bytes each. The
  // reader must refuse it from the count alone.
  std::vector<uint8_t> huge = rec.bytes();
  EXPECT_EQ(t.deserializa(huge.data()), nullptr);
}

TEST(ClassicFormat, OtherVersionsAreNormalisedAndMissingSegmentsDerived) {
  ClassicRecord rec;
  // Version 261 is read, and its segments come back normalised: sorted by ascending length, each
  // with its larger-y end first.
  rec.version = 261;
  // Stored out of length order, and the first with its lower end first.
  rec.segments = {{1, 2, 63, 65, 63}, {0, 1, 158, 54, 255}};
  std::vector<uint8_t> b = rec.bytes();
  RdTemplate t(&kContextTemplateLimits);
  ASSERT_NE(t.deserializeBounded(ByteView(b.data(), b.size())), nullptr);
  ASSERT_EQ(t.segmentCount, 2);
  EXPECT_EQ(t.segments[0].length, 54);
  EXPECT_EQ(t.segments[1].length, 65);
  // Segment {1, 2} joins (150, 120) and (120, 180). Minutia 2 has the larger y, so it becomes a
  // and minutia 1 becomes b.
  EXPECT_EQ(t.segments[1].a, 2);  // the end lower on screen (larger y) first
  EXPECT_EQ(t.segments[1].b, 1);

  rec.version = 260;
  rec.segments.clear();
  // With no stored segments the reader derives them. Here three come from three minutiae, each
  // with the unknown attribute and under the same order rules.
  b = rec.bytes();
  ASSERT_NE(t.deserializeBounded(ByteView(b.data(), b.size())), nullptr);
  EXPECT_EQ(t.segmentCount, 3);
  for (int k = 0; k < t.segmentCount; ++k) {
    EXPECT_EQ(t.segments[k].attribute, kSegmentAttributeUnknown);
    EXPECT_GE(t.minutiae[t.segments[k].a].y, t.minutiae[t.segments[k].b].y);
    if (k > 0) {
      EXPECT_LE(t.segments[k - 1].length, t.segments[k].length);
    }
  }
}

TEST(ClassicFormat, TemplatesTheRecordCannotCarryAreNotWritten) {
  RdTemplate t(300, 10);
  // The one-byte count field cannot hold 256 minutiae, so the writer must refuse even though the
  // buffer has room for 256 seven-byte entries.
  t.minutiaCount = 256;
  std::vector<uint8_t> out(41 + 7 * 256 + 100);
  int size = int(out.size());
  EXPECT_EQ(t.serializaFormato(out.data(), &size, kFormatClassic), nullptr);
}

// Fuzz faults: the classic writer stored templates its reader refuses. An
// ANSI record with no minutiae is read (an empty template), and was written
// with n = 0; a format-1 record whose two minutiae coincide gives a segment
// of length 0, and one whose minutiae lie 32767 apart a length beyond the
// image diagonal; both were written with lengths the reader rejects.
TEST(ClassicFormat, WriterRefusesWhatItsReaderRefuses) {
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"ANSI record without minutiae",
       "46 4d 52 00 20 32 30 00 00 20 00 00 00 00 00 00 01 f4 01 f4 00 c5 00 c5 01 00"
       " 00 00 3c 00 00 00"},
      {"segment of length 0", "a7 ff 01 02 64 00 64 00 01 00 00 64 00 64 00 01 00 00 01 00 00 01"},
      {"segment beyond the diagonal",
       "a7 ff 01 02 00 80 00 00 01 00 00 7f 02 00 00 01 00 00 01 00 00 01"},
  };
  // Each hex record passes the bounded reader, yet the classic writer must return null and leave
  // size as it was given.
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = test::hexBytes(c.hex);
    RdTemplate t;
    ASSERT_NE(t.deserializeBounded(ByteView(bytes.data(), bytes.size())), nullptr) << c.name;
    std::vector<uint8_t> out(4096);
    int size = int(out.size());
    EXPECT_EQ(t.serializaFormato(out.data(), &size, kFormatClassic), nullptr) << c.name;
    EXPECT_EQ(size, int(out.size())) << c.name;
  }
}

}  // namespace
}  // namespace ridgel
