// RdTemplate: construction, reset, copy, segment geometry, reading through
// the registry and file load/save.
#include "features/template/rd_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using test::deserialize;
using test::hexBytes;
using test::makeTemplate;
using test::serialize;

// The 22-byte record that the two-minutia template used in the save and load cases produces in
// format 1.
const char kFormat1Example[] =
    "a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01";

TEST(RdTemplate, Constructors) {
  RdTemplate plain;
  EXPECT_EQ(plain.limits.maxX, 640);
  EXPECT_EQ(plain.limits.maxMinutiae, 0);
  EXPECT_EQ(plain.minutiae, nullptr);
  EXPECT_EQ(plain.ridges, nullptr);
  EXPECT_EQ(plain.quality, 255);
  EXPECT_EQ(plain.fingerprintClass, kClassUnknown);
  EXPECT_EQ(plain.width, 500);

  // These arguments give the 255-minutia and 1500-segment limits and allocate the ridge list,
  // which the default constructor leaves null.
  RdTemplate sized(0, -1);
  EXPECT_EQ(sized.limits.maxMinutiae, 255);
  EXPECT_EQ(sized.limits.maxSegments, 1500);
  EXPECT_NE(sized.ridges, nullptr);

  // Coordinate limits above 4000 and 8000 are cut down to those values, while the minutiae limit
  // of 10 is kept as given.
  const TemplateLimits big{5000, 9000, 10, 20};
  RdTemplate clamped(&big);
  EXPECT_EQ(clamped.limits.maxX, 4000);
  EXPECT_EQ(clamped.limits.maxY, 8000);
  EXPECT_EQ(clamped.limits.maxMinutiae, 10);

  RdTemplate fromNull(static_cast<const TemplateLimits*>(nullptr));
  EXPECT_EQ(fromNull.limits.maxMinutiae, 255);
  EXPECT_EQ(fromNull.limits.maxSegments, 1500);
}

TEST(RdTemplate, SegmentGeometry) {
  struct Case {
    int ax, ay, bx, by, length, angle;
  };
  // Lengths come from an iteration, not from rounding: (1, 1) to (0, 0) expects 2 where rounding
  // √2 would give 1.
  const Case cases[] = {
      {5, 0, 5, 10, 10, 90},   // only y differs
      {0, 7, 10, 7, 10, 0},    // only x differs
      {3, 4, 0, 0, 5, 127},    // dx = 3, dy = 4
      {1, 1, 0, 0, 2, 135},    // the iteration stops at its first non-decrease
      {0, 0, 10, -10, 14, 45},
      {0, 0, 10, 10, 14, 135},
      {8, 8, 8, 8, 0, 0},      // coincident minutiae: no NaN, no division by zero
  };
  for (const Case& c : cases) {
    auto t = makeTemplate({{c.ax, c.ay, 1, 0}, {c.bx, c.by, 2, 0}}, {{0, 1}});
    EXPECT_EQ(t->segments[0].length, c.length) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    EXPECT_EQ(t->segments[0].angle, c.angle) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
  }
}

TEST(RdTemplate, LimpaKeepsLimitsAndArrays) {
  // limpa clears counts, quality and ridges but keeps the minutiae array and the limits, so a
  // reset template can be refilled without reallocating.
  auto t = makeTemplate({{1, 2, 1, 3}, {4, 5, 1, 6}}, {{0, 1}});
  t->quality = 40;
  t->pointCount = 3;
  t->ridges->emplace_back();
  const Minutia* array = t->minutiae.get();
  t->limpa();
  EXPECT_EQ(t->minutiaCount, 0);
  EXPECT_EQ(t->segmentCount, 0);
  EXPECT_EQ(t->pointCount, 0);
  EXPECT_EQ(t->quality, 255);
  EXPECT_TRUE(t->ridges->empty());
  EXPECT_EQ(t->minutiae.get(), array);
  EXPECT_EQ(t->limits.maxMinutiae, 255);
}

TEST(RdTemplate, ClonaCopiesContent) {
  auto t = makeTemplate({{1, 2, 1, 3}, {40, 5, 2, 6}}, {{0, 1}});
  t->quality = 61;
  t->fingerprintClass = kClassArch;
  t->width = 300;
  t->pointCount = 1;
  t->points()[0] = {7, 8};
  t->polylineCount = 1;
  t->polylines()[0] = {0, 0};
  t->ridges->emplace_back();
  t->ridges->back().id = 9;
  // clona copies content, including points, polylines and ridges, into new arrays; width stays at
  // its default of 500, as the checks below show.
  std::unique_ptr<RdTemplate> copy(t->clona());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->templatesIguais(*t));
  EXPECT_EQ(copy->quality, 61);
  EXPECT_EQ(copy->fingerprintClass, kClassArch);
  EXPECT_EQ(copy->width, 500);  // not copied
  EXPECT_EQ(copy->points()[0].y, 8);
  EXPECT_EQ(copy->polylineCount, 1);
  ASSERT_EQ(copy->ridges->size(), 1u);
  EXPECT_EQ((*copy->ridges)[0].id, 9);
  EXPECT_NE(copy->minutiae.get(), t->minutiae.get());
}

TEST(RdTemplate, SerializaFormatoUnknownCodeOrSmallBuffer) {
  auto t = makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  std::vector<uint8_t> out(64, 0xEE);
  int size = 64;
  // An unknown format code returns null and leaves the size as passed.
  EXPECT_EQ(t->serializaFormato(out.data(), &size, 7), nullptr);
  EXPECT_EQ(size, 64);
  size = 21;  // format 1 needs 22
  // A buffer one byte short is refused before any byte is written: size stays 21 and out[0] keeps
  // 0xEE.
  EXPECT_EQ(t->serializaFormato(out.data(), &size, kFormat1), nullptr);
  EXPECT_EQ(size, 21);
  EXPECT_EQ(out[0], 0xEE);
  // With enough room, serializa returns the pointer just past the 22 bytes it wrote.
  EXPECT_EQ(t->serializa(out.data(), 22), out.data() + 22);
  EXPECT_EQ(t->tamanhoSerializado(), 41 + 14 + 10);
}

TEST(RdTemplate, UnrecognisedBytesKeepContent) {
  auto t = makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  // Bytes no reader accepts return false and leave the previously loaded minutiae and segments in
  // place.
  EXPECT_FALSE(deserialize(*t, hexBytes("a7 ff 05 00 00 00 00 00 00 00")));
  EXPECT_EQ(t->minutiaCount, 2);
  EXPECT_EQ(t->segmentCount, 1);
}

TEST(RdTemplate, FailedAttemptIsResetBeforeNextLoad) {
  RdTemplate t;
  std::vector<uint8_t> bad = hexBytes(kFormat1Example);
  // The loop runs twice with the same object, so a failed load must not leave partial minutiae
  // that the next load adds to.
  bad[11] = 0x80;  // second minutia x = 0x0280 = 640: at maxX, rejected
  bad[12] = 0x02;
  EXPECT_FALSE(deserialize(t, bad));
  ASSERT_TRUE(deserialize(t, hexBytes(kFormat1Example)));
  EXPECT_EQ(t.minutiaCount, 2);
}

TEST(RdTemplate, RecordWithoutSegmentsIsNormalised) {
  // Format 2 stores no segments: the load derives them and normalises the
  // minutiae, which drops one that lands outside the 640 x 640 frame.
  // x0 = 300: entries at x = 300 + 2 x 10 = 320 and 300 + 2 x 200 = 700.
  RdTemplate t;
  ASSERT_TRUE(deserialize(t, hexBytes("a7 ff 02 2c 01 00 00 02 0a 0a 0f c8 0a 0f")));
  ASSERT_EQ(t.minutiaCount, 1);
  EXPECT_EQ(t.minutiae[0].x, 320);
  // Any segment derived by the load carries attribute 63.
  for (int k = 0; k < t.segmentCount; ++k) EXPECT_EQ(t.segments[k].attribute, 63);
}

TEST(RdTemplate, ReadersGrowCapacities) {
  // Limits of one minutia and one segment are smaller than the record; the reader must raise them
  // rather than refuse it.
  const TemplateLimits small{640, 640, 1, 1};
  RdTemplate t(&small);
  ASSERT_TRUE(deserialize(t, hexBytes(kFormat1Example)));
  EXPECT_GE(t.limits.maxMinutiae, 2);
  EXPECT_EQ(t.minutiaCount, 2);
}

TEST(RdTemplate, ConstroiCurvasOncePerPolyline) {
  auto t = makeTemplate({{1, 1, 1, 0}});
  t->pointCount = 3;
  t->points()[0] = {0, 0};
  t->points()[1] = {3, 0};
  t->points()[2] = {3, 3};
  t->polylineCount = 2;
  t->polylines()[0] = {0, 2};
  t->polylines()[1] = {2, 7};  // past the used points: left empty
  // Set to 1 to show that building the curves resets it to 0.
  t->curvesPainted = 1;
  t->constroiCurvas();
  // One curve per polyline, numbered from 1; a polyline whose range passes pointCount gets a curve
  // with no points.
  ASSERT_NE(t->curves, nullptr);
  EXPECT_EQ(t->curveCount, 2);
  EXPECT_EQ(t->curves[0].id, 1);
  EXPECT_EQ(t->curves[1].id, 2);
  EXPECT_EQ(t->curves[1].count, 0);
  EXPECT_EQ(t->curvesPainted, 0);
  const TemplateCurve* built = t->curves.get();
  // A second call keeps the existing array instead of building a new one, and limpa frees it and
  // zeroes the count.
  t->constroiCurvas();
  EXPECT_EQ(t->curves.get(), built);
  t->limpa();
  EXPECT_EQ(t->curves, nullptr);
  EXPECT_EQ(t->curveCount, 0);
}

class TemplateFiles : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory from mkdtemp, so the files of concurrent runs do
  // not collide.
  void SetUp() override {
    char pattern[] = "/tmp/ridgel_template_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // Only the two file names the tests write are removed before rmdir, which fails if the directory
  // still holds anything else.
  void TearDown() override {
    std::remove(path("t.bin").c_str());
    std::remove(path("small.bin").c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  static std::vector<uint8_t> readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(TemplateFiles, SaveAndLoad) {
  auto t = makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  int size = 1000;
  // size passes the buffer capacity in and receives the number of bytes written, 22 for format 1,
  // and the file holds exactly the example record.
  ASSERT_EQ(t->gravaArquivo(path("t.bin").c_str(), &size, kFormat1), 1);
  EXPECT_EQ(size, 22);
  EXPECT_EQ(readAll(path("t.bin")), hexBytes(kFormat1Example));
  RdTemplate back;
  ASSERT_TRUE(back.carregaArquivo(path("t.bin").c_str()));
  EXPECT_TRUE(back.templatesIguais(*t));
}

TEST_F(TemplateFiles, FailedSaveLeavesExistingFile) {
  auto t = makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  int size = 1000;
  ASSERT_EQ(t->gravaArquivo(path("t.bin").c_str(), &size, kFormat1), 1);
  size = 10;  // too small
  // Each failure returns 0: a buffer too small for format 3 (size left at 10), an unknown format
  // code, and a directory that does not exist. None of them changes the file the first save wrote.
  EXPECT_EQ(t->gravaArquivo(path("t.bin").c_str(), &size, kFormat3), 0);
  EXPECT_EQ(size, 10);
  size = 1000;
  EXPECT_EQ(t->gravaArquivo(path("t.bin").c_str(), &size, 7), 0);
  EXPECT_EQ(t->gravaArquivo((dir_ + "/missing/t.bin").c_str(), &size, kFormat1), 0);
  EXPECT_EQ(readAll(path("t.bin")), hexBytes(kFormat1Example));
}

TEST_F(TemplateFiles, LoadRejects) {
  RdTemplate t;
  EXPECT_FALSE(t.carregaArquivo(nullptr));
  EXPECT_FALSE(t.carregaArquivo(path("absent.bin").c_str()));
  std::vector<uint8_t> record = hexBytes(kFormat1Example);
  // Writes the first 21 of the record's 22 bytes, so the load below sees a truncated record.
  std::ofstream(path("small.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()), 21);
  EXPECT_FALSE(t.carregaArquivo(path("small.bin").c_str()));  // 21 bytes
}

}  // namespace
}  // namespace ridgel
