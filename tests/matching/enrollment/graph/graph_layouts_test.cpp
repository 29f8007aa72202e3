/*
 * Reads and writes graph templates in three layouts. Format 1 is built here byte by byte. Version
 * 4 adds per-minutia quality and link, point lists, a byte mask and a bit image. The third is a
 * big-endian FMR record. The fixture's tables let readGraphTemplate compute edge geometry. Writers
 * are checked by exact bytes and refusal codes, and every truncation must be refused.
 */
#include "matching/enrollment/graph/graph_layouts.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes 16 bits little-endian, and negatives keep their two's-complement low bytes, so -20 is
// written 0xEC 0xFF.
void put16(Bytes& b, int v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

struct StoredMinutia {
  int x, y, type, angle;
};

// Layout: magic 0xA7 0xFF, version 1 and a one-byte count. Each minutia takes seven bytes (x, y,
// type byte, angle). A 16-bit edge count follows, then two one-byte end indices per edge.
Bytes format1(const std::vector<StoredMinutia>& minutiae,
              const std::vector<std::pair<int, int>>& edges) {
  Bytes b = {0xA7, 0xFF, 0x01, uint8_t(minutiae.size())};
  for (const auto& m : minutiae) {
    put16(b, m.x);
    put16(b, m.y);
    b.push_back(uint8_t(m.type));
    put16(b, m.angle);
  }
  put16(b, int(edges.size()));
  for (const auto& e : edges) {
    b.push_back(uint8_t(e.first));
    b.push_back(uint8_t(e.second));
  }
  return b;
}

class GraphLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    GeometryTables* raw = nullptr;
    ASSERT_EQ(buildGeometryTables(&raw), 1);
    tables_.reset(raw);
  }
  MinutiaGraphPtr read(const Bytes& b) {
    MinutiaGraph* g = nullptr;
    const int32_t ok = readGraphTemplate(&g, b.data(), b.size(), tables_.get());
    EXPECT_EQ(ok == 1, g != nullptr);
    return MinutiaGraphPtr(g);
  }
  GeometryTablesPtr tables_;
};

const std::vector<StoredMinutia> kThree = {{10, 20, 1, 0}, {40, 60, 2, 359}, {-5, 7, 1, 90}};

TEST_F(GraphLayouts, Format1ReadThenWriteGivesTheSameBytes) {
  // Fields format 1 lacks get defaults: unknown quality and link -1. Edge length 50 comes from
  // (10, 20) to (40, 60). Writing back must give the same bytes, and layout 2 is refused.
  const Bytes stored = format1(kThree, {{0, 1}, {1, 2}, {2, 0}});
  auto g = read(stored);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->minutiaCount, 3u);
  EXPECT_EQ(g->edgeCount, 3u);
  EXPECT_EQ(g->minutiae[1].quality, kGraphQualityUnknown);
  EXPECT_EQ(g->minutiae[1].link, -1);
  EXPECT_EQ(g->edges[0].length, 50);  // (30, 40)
  EXPECT_EQ(g->edges[0].kind, kEdgeKindUnknown);
  EXPECT_EQ(g->edgeGeometryReady, 1);
  EXPECT_EQ(g->kindValid, 0);
  EXPECT_EQ(g->minX, -5);
  EXPECT_EQ(g->maxY, 60);
  Bytes written;
  ASSERT_EQ(writeGraphTemplate(&written, g.get(), 1), 1);
  EXPECT_EQ(written, stored);
  EXPECT_EQ(writeGraphTemplate(&written, g.get(), 2), 0);
}

TEST_F(GraphLayouts, Format1ReaderRefusesWhatItCannotHold) {
  struct Case { const char* what; Bytes bytes; };
  Bytes badMagic = format1(kThree, {{0, 1}});
  badMagic[1] = 0x00;
  // Types 1 and 2 and angles 0..359 pass, and an edge end must be below the minutia count.
  const std::vector<Case> cases = {
      {"edge end equal to n", format1(kThree, {{0, 3}})},
      {"no minutiae", format1({}, {})},
      {"type 0", format1({{1, 1, 0, 0}}, {})},
      {"type 200", format1({{1, 1, 200, 0}}, {})},
      {"type 3", format1({{1, 1, 3, 0}}, {})},
      {"angle 360", format1({{1, 1, 1, 360}}, {})},
      {"negative angle", format1({{1, 1, 1, -1}}, {})},
      {"bad magic", badMagic},
  };
  for (const Case& c : cases) EXPECT_FALSE(read(c.bytes)) << c.what;
}

TEST_F(GraphLayouts, EveryTruncationOfAStoredGraphIsRefused) {
  const Bytes stored = format1(kThree, {{0, 1}, {1, 2}});
  // Every prefix, the empty one included, is refused.
  for (size_t n = 0; n < stored.size(); ++n) {
    EXPECT_FALSE(read(Bytes(stored.begin(), stored.begin() + long(n)))) << n;
  }
}

TEST_F(GraphLayouts, Format1WithoutEdgesAndWithCoresAndDeltas) {
  // Types 10 and 11 become a core and a delta while still counting as minutiae.
  auto g = read(format1({{10, 20, 1, 0}, {30, 30, 10, 0}, {50, 50, 11, 45}}, {}));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->edgeCount, 0u);
  EXPECT_EQ(g->minutiaCount, 3u);
  EXPECT_EQ(g->coreCount, 1u);
  EXPECT_EQ(g->deltaCount, 1u);
  EXPECT_EQ(g->cores[0].x, 30);
  EXPECT_EQ(g->deltas[0].angle, 45);
  // Its reader would refuse a graph without edges, so the writer does too.
  Bytes written;
  EXPECT_EQ(writeGraphTemplateV1(&written, g.get()), kGraphWriterNothingToStore);
}

TEST_F(GraphLayouts, Format1WriterRefusesMoreThan255Minutiae) {
  // 256 does not fit the one-byte count, but 255 does. That gives 6 header and count bytes, 7 per
  // minutia and 2 for the one edge.
  MinutiaGraphPtr g(newMinutiaGraph(300, 10));
  g->minutiaCount = 256;
  for (uint32_t i = 0; i < 256; ++i) g->minutiae[i].type = kGraphEnding;
  GraphEdge e;
  e.endB = 1;
  addEdge(g.get(), e);
  Bytes written;
  EXPECT_EQ(writeGraphTemplateV1(&written, g.get()), 0);
  g->minutiaCount = 255;
  EXPECT_EQ(writeGraphTemplateV1(&written, g.get()), 1);
  EXPECT_EQ(written.size(), 6u + 7 * 255 + 2);
}

Bytes version4Header(int count) {
  Bytes b = {0xA7, 0xFF, 0x04};
  put16(b, count);
  return b;
}

// Each minutia takes ten bytes: x, y, type, angle, quality and a 16-bit link.
void putV4Minutia(Bytes& b, int x, int y, int type, int angle, int quality, int link) {
  put16(b, x);
  put16(b, y);
  b.push_back(uint8_t(type));
  put16(b, angle);
  b.push_back(uint8_t(quality));
  put16(b, link);
}

TEST_F(GraphLayouts, Version4FieldsPointsAndRasters) {
  Bytes b = version4Header(2);
  // The link's top bit is a flag and the rest is the index, so 0x8005 gives link 5 with the flag
  // set. Quality 200 comes back as 0 while 77 is kept, and type 10 adds a core.
  putV4Minutia(b, 10, 10, 1, 30, 200, 0x8005);
  putV4Minutia(b, 16, 2, 10, 300, 77, 0x0003);
  put16(b, 1);  // one edge
  put16(b, 0);
  put16(b, 1);
  // Each edge carries its kind byte, so kindValid is set. Its length of 10 comes from (10, 10) to
  // (16, 2).
  b.push_back(7);
  put16(b, 1);  // point list A widens the box
  put16(b, -20);
  put16(b, 500);
  put16(b, 0);   // point list B empty
  put16(b, 2);   // mask 2 x 1
  put16(b, 1);
  b.push_back(9);
  b.push_back(8);
  put16(b, 10);  // bit image 10 x 2: two bytes per row
  put16(b, 2);
  // Bits are read from the top of each byte: 0x81 sets x 0 and 7, and 0xFF sets x 8 and 9. In row
  // 1, 0x40 sets only x 9. Set bits become 255 and clear bits become 0.
  b.push_back(0x81);
  b.push_back(0xFF);  // bits 8, 9 set; the 6 low bits ignored
  b.push_back(0x00);
  b.push_back(0x40);
  auto g = read(b);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->minutiae[0].quality, 0);
  EXPECT_EQ(g->minutiae[0].link, 5);
  EXPECT_EQ(g->minutiae[0].linkFlag, 1);
  EXPECT_EQ(g->minutiae[1].quality, 77);
  EXPECT_EQ(g->minutiae[1].linkFlag, 0);
  EXPECT_EQ(g->coreCount, 1u);
  ASSERT_EQ(g->edgeCount, 1u);
  EXPECT_EQ(g->edges[0].kind, 7);
  EXPECT_EQ(g->edges[0].length, 10);
  EXPECT_EQ(g->kindValid, 1);
  EXPECT_EQ(g->pointCountA, 1u);
  EXPECT_EQ(g->minX, -20);
  EXPECT_EQ(g->maxY, 500);
  ASSERT_NE(g->mask, nullptr);
  EXPECT_EQ(g->mask->rows[0][1], 8);
  ASSERT_NE(g->bitImage, nullptr);
  const uint8_t row0[10] = {255, 0, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(g->bitImage->rows[0][x], row0[x]) << x;
  EXPECT_EQ(g->bitImage->rows[1][9], 255);
  EXPECT_EQ(g->bitImage->rows[1][8], 0);

  // The copy must own a separate bit image holding the same pixels.
  MinutiaGraphPtr copy(copyMinutiaGraph(g.get()));
  ASSERT_TRUE(copy);
  ASSERT_NE(copy->bitImage, nullptr);
  EXPECT_NE(copy->bitImage, g->bitImage);
  EXPECT_EQ(copy->bitImage->rows[0][7], 255);
  EXPECT_EQ(copy->edges[0].kind, 7);

  for (size_t n = 0; n < b.size(); ++n) {
    EXPECT_FALSE(read(Bytes(b.begin(), b.begin() + long(n)))) << n;
  }
}

TEST_F(GraphLayouts, Version4RefusesTwoNegativeRasterSides) {
  // After the one minutia come no edges, two empty point lists and a -2 by -3 mask, which is
  // refused.
  Bytes b = version4Header(1);
  putV4Minutia(b, 1, 1, 1, 0, 0, 0);
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  put16(b, -2);
  put16(b, -3);
  EXPECT_FALSE(read(b));
  // Replacing those sides with 0 by 5, followed by an empty bit image, reads with no mask
  // allocated.
  b.resize(b.size() - 4);
  put16(b, 0);
  put16(b, 5);  // empty mask
  put16(b, 0);
  put16(b, 0);
  auto g = read(b);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->mask, nullptr);
}

// The shown bytes are zero-padded to 28, followed by finger quality and a count. Each minutia
// takes six big-endian bytes: type in the top two bits over x, then y, an angle byte and a quality
// byte. Two zero bytes close the record.
Bytes fmrRecord(std::initializer_list<std::array<int, 4>> minutiae) {
  Bytes b = {'F', 'M', 'R', 0, ' ', '2', '0', 0};
  b.resize(28, 0);
  b.push_back(60);  // finger quality
  b.push_back(uint8_t(minutiae.size()));
  for (const auto& m : minutiae) {
    b.push_back(uint8_t(m[0] >> 8));
    b.push_back(uint8_t(m[0]));
    b.push_back(uint8_t(m[1] >> 8));
    b.push_back(uint8_t(m[1]));
    b.push_back(uint8_t(m[2]));
    b.push_back(uint8_t(m[3]));
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

TEST_F(GraphLayouts, FmrRecordReadAndWritten) {
  // 0x4123 gives type 1 and x 0x123 = 291. 0xC00A gives y 10, its top two bits dropped. Angle byte
  // 45 reads as 90 degrees, two per unit.
  auto g = read(fmrRecord({{0x4123, 0xC00A, 45, 80}}));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->quality, 60u);
  EXPECT_EQ(g->minutiae[0].type, 1);
  EXPECT_EQ(g->minutiae[0].x, 291);
  EXPECT_EQ(g->minutiae[0].y, 10);
  EXPECT_EQ(g->minutiae[0].angle, 90);
  EXPECT_EQ(g->minutiae[0].quality, 80);
  EXPECT_EQ(g->edgesPresent, 0);
  EXPECT_FALSE(read(fmrRecord({{0xC123, 0, 45, 80}})));  // reserved type
  EXPECT_FALSE(read(fmrRecord({{0x4123, 0, 180, 80}})));  // 360 degrees
  EXPECT_TRUE(read(fmrRecord({})));
  // Type bits 00 read as type 0, which the format 1 writer then refuses.
  const auto fromFmr = read(fmrRecord({{0x0123, 0, 45, 80}, {0x4010, 0x20, 10, 80}}));
  ASSERT_TRUE(fromFmr);
  EXPECT_EQ(fromFmr->minutiae[0].type, 0);
  MinutiaGraphPtr otherType(newMinutiaGraph(2, 1));
  otherType->minutiae[0] = fromFmr->minutiae[0];
  otherType->minutiae[1] = fromFmr->minutiae[1];
  otherType->minutiaCount = 2;
  GraphEdge edge;
  edge.endB = 1;
  addEdge(otherType.get(), edge);
  Bytes format1Bytes;
  EXPECT_EQ(writeGraphTemplateV1(&format1Bytes, otherType.get()), 0) << "format 1 cannot hold type 0";

  // Two copies of the first minutia need 28 + 2 + 2 * 6 + 2 = 44 bytes, so a capacity of 43 fails
  // without moving the cursor.
  MinutiaGraphPtr two(newMinutiaGraph(4, 0));
  two->minutiae[0] = two->minutiae[1] = g->minutiae[0];
  two->minutiaCount = 2;
  g = std::move(two);
  Bytes out(64, 0xEE);
  uint8_t* cursor = out.data();
  int32_t capacity = 43;
  EXPECT_EQ(writeFmrRecord(g.get(), cursor, &capacity), 0);
  EXPECT_EQ(cursor, out.data());
  capacity = 64;
  // On success, capacity becomes the bytes written and the cursor moves past them. The record's
  // total length, 44, sits at offset 8, and the angle goes back out as byte 45.
  ASSERT_EQ(writeFmrRecord(g.get(), cursor, &capacity), 1);
  EXPECT_EQ(capacity, 44);
  EXPECT_EQ(cursor, out.data() + 44);
  EXPECT_EQ(readBigEndian16(&out[8]), 44);
  EXPECT_EQ(readBigEndian16(&out[20]), 197);
  EXPECT_EQ(out[29], 2);
  EXPECT_EQ(readBigEndian16(&out[30]), 0x4123);
  EXPECT_EQ(out[34], 45);
  MinutiaGraph* back = nullptr;
  ASSERT_EQ(readFmrRecord(&back, out.data(), 44), 1);
  MinutiaGraphPtr owned(back);
  EXPECT_EQ(back->minutiae[1].x, 291);
}

}  // namespace
}  // namespace ridgel
