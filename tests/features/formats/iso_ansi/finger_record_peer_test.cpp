// Reads ISO and ANSI records written by other software (skipped when the
// shared data folder is absent).
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/formats/iso_ansi/serializador_ansi.h"
#include "features/formats/iso_ansi/serializador_iso.h"
#include "finger_record_fixtures.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

// Reads the whole file in binary. A file that cannot be opened gives an empty vector, which the
// tests that assert on emptiness turn into a failure.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The braces build the end-of-stream iterator, so the range runs to the end of the file.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Wraps the vector's storage without taking it over, so the vector must outlive every use of the
// view.
ByteView view(const std::vector<uint8_t>& b) { return ByteView(b.data(), b.size()); }

// Shortest distance between two angles in degrees, never above 180. For 359 and 1: |358| % 360 =
// 358, which is above 180, so the result is 360 - 358 = 2. Taking std::abs before the modulo keeps
// negative differences in range.
int circularDistance(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

// One stored peer record and what reading it must yield. The count and size fields are checked
// only when readerCode is nonzero.
struct PeerCase {
  const char* file;
  int readerCode;    // the serializer that reads it through the registry; 0 = none
  int minutiae;      // of the first view
  int width;
  int height;
  // For the first five rows the sum is the header, the view header, six bytes per minutia and the
  // two-byte extended data length. For ISO that is 24 + 4 + 27 * 6 + 2 = 192, and ANSI has two
  // more header bytes, giving 194.
  size_t consumed;   // end of the first view's extended data
};

TEST(FingerRecordPeers, ReadThroughTheRegistry) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  // The row with code 0 must be refused by the registry and by both readers. The two SAFIS rows
  // give their end offsets directly.
  const PeerCase cases[] = {
      {"fmr.iso2005", kFormatIso, 27, 512, 512, 24 + 4 + 27 * 6 + 2},
      {"fmr.ansi2004", kFormatAnsi, 27, 512, 512, 26 + 4 + 27 * 6 + 2},
      {"fmr.ansi2007", 0, 0, 0, 0, 0},
      {"ansi378v2004-sample.dat", kFormatAnsi, 27, 512, 512, 26 + 4 + 27 * 6 + 2},  // version "020"
      {"iso19794p2v2005-sample.dat", kFormatIso, 27, 512, 512, 24 + 4 + 27 * 6 + 2},
      {"safis-iso-probe.dat", kFormatIso, 38, 224, 288, 263},
      {"safis-iso-nonmatching.dat", kFormatIso, 39, 208, 320, 269},
  };
  for (const PeerCase& c : cases) {
    const std::vector<uint8_t> bytes = readAll(dir + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    RdTemplate t(1, 1);
    // The registry picks a reader from the bytes, and a null return means none accepted them.
    const unsigned char* end = t.deserializeBounded(view(bytes));
    // Both readers are also asked directly, so the refusal is shown to come from them and not only
    // from the registry's choice.
    if (c.readerCode == 0) {
      EXPECT_EQ(end, nullptr) << c.file;
      EXPECT_EQ(SerializadorISO().deserializa(&t, view(bytes)), nullptr) << c.file;
      EXPECT_EQ(SerializadorANSI().deserializa(&t, view(bytes)), nullptr) << c.file;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.file;
    // Checks which reader the registry picked, not just that some reader succeeded.
    EXPECT_EQ(serializadorPorBuffer(view(bytes))->codigoFormato(), c.readerCode) << c.file;
    if (c.minutiae == 0) continue;
    // The end pointer minus the buffer start is the number of bytes the registry read.
    EXPECT_EQ(static_cast<size_t>(end - bytes.data()), c.consumed) << c.file;
    // Read again by the serializer alone: nothing reordered or derived.
    RdTemplate raw(1, 1);
    // A second read by the chosen serializer alone, into a fresh template, so the counts and sizes
    // are exactly what that reader produced.
    const SerializadorTemplate* s = serializadorPorCodigo(c.readerCode);
    ASSERT_NE(s->deserializa(&raw, view(bytes)), nullptr) << c.file;
    EXPECT_EQ(raw.minutiaCount, c.minutiae) << c.file;
    EXPECT_EQ(raw.width, c.width) << c.file;
    EXPECT_EQ(raw.height, c.height) << c.file;
  }
}

TEST(FingerRecordPeers, AnsiTwinHoldsTheSameMinutiae) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  const std::vector<uint8_t> iso = readAll(dir + "/fmr.iso2005");
  const std::vector<uint8_t> ansi = readAll(dir + "/fmr.ansi2004");
  // The ISO recognizer must take the ISO file and refuse its ANSI twin.
  EXPECT_TRUE(SerializadorISO().reconhece(view(iso)));
  EXPECT_FALSE(SerializadorISO().reconhece(view(ansi)));  // byte 23 is not 0
  RdTemplate a(1, 1), b(1, 1);
  ASSERT_NE(SerializadorISO().deserializa(&a, view(iso)), nullptr);
  ASSERT_NE(SerializadorANSI().deserializa(&b, view(ansi)), nullptr);
  ASSERT_EQ(a.minutiaCount, 27);
  ASSERT_EQ(b.minutiaCount, 27);
  EXPECT_EQ(a.quality, 90);
  EXPECT_EQ(a.minutiae[0].type, 1);
  EXPECT_EQ(a.minutiae[0].x, 100);
  EXPECT_EQ(a.minutiae[0].y, 14);
  // Set when any minutia has type 0, so the final check proves the type comparison above really
  // covered that type.
  bool sawOther = false;
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(a.minutiae[i].x, b.minutiae[i].x) << i;
    EXPECT_EQ(a.minutiae[i].y, b.minutiae[i].y) << i;
    EXPECT_EQ(a.minutiae[i].type, b.minutiae[i].type) << i;
    // Up to 2 degrees apart because the two formats store angles in different steps.
    EXPECT_LE(circularDistance(a.minutiae[i].angle, b.minutiae[i].angle), 2) << i;
    sawOther = sawOther || a.minutiae[i].type == 0;
  }
  EXPECT_TRUE(sawOther);  // type 0 is kept as it is
}

// The value after `"key" : ` at or after `from` (quotes removed); `from`
// moves past it. Empty when the key is absent.
std::string jsonValue(const std::string& json, const std::string& key, size_t* from) {
  // The probe needs exactly one space on each side of the colon. For `"width" : 512,` the value
  // starts after the probe, ends at the comma and comes back as "512".
  const std::string probe = "\"" + key + "\" : ";
  const size_t at = json.find(probe, *from);
  // An absent key returns empty and leaves *from where it was.
  if (at == std::string::npos) return {};
  size_t begin = at + probe.size();
  // The value ends at the first comma, newline or closing brace, so a string value containing one
  // of these is cut short there.
  size_t end = json.find_first_of(",\n}", begin);
  *from = end;
  // At most one quote is dropped at each end; a number has none and comes back as written.
  if (json[begin] == '"') ++begin;
  if (end > begin && json[end - 1] == '"') --end;
  return json.substr(begin, end - begin);
}

TEST(FingerRecordPeers, SampleMatchesItsDecodedFields) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  const std::vector<uint8_t> bytes = readAll(dir + "/iso19794p2v2005-sample.dat");
  // This read is not checked. A missing JSON file makes every lookup empty, and since
  // std::to_string never returns empty, the comparisons then fail.
  std::ifstream jsonFile(dir + "/iso19794p2v2005-sample.json");
  const std::string json((std::istreambuf_iterator<char>(jsonFile)), {});
  RdTemplate t(1, 1);
  ASSERT_NE(SerializadorISO().deserializa(&t, view(bytes)), nullptr);
  // at carries forward between calls, so height is looked for after width.
  size_t at = 0;
  EXPECT_EQ(std::to_string(t.width), jsonValue(json, "width", &at));
  EXPECT_EQ(std::to_string(t.height), jsonValue(json, "height", &at));
  // Restarts the search at the "fingerprints" key, so the quality found is the first one after it.
  at = json.find("\"fingerprints\"");
  EXPECT_EQ(std::to_string(t.quality), jsonValue(json, "quality", &at));

  // The first view's minutiae list closes at the first ']' (no nested lists).
  at = json.find("\"minutiae\"");
  const size_t close = json.find(']', at);
  ASSERT_NE(close, std::string::npos);
  int i = 0;
  // Each pass looks for the next "type" through the copy next. A hit past close belongs to a later
  // list, so the loop stops without moving at.
  for (;; ++i) {
    size_t next = at;
    const std::string type = jsonValue(json, "type", &next);
    if (type.empty() || next > close) break;
    at = next;
    // More JSON entries than read minutiae fails here, before the index is used.
    ASSERT_LT(i, t.minutiaCount);
    const Minutia& got = t.minutiae[i];
    // ENDING maps to 1, BIFURCATION to 2, and any other name to 0.
    EXPECT_EQ(got.type, type == "ENDING" ? 1 : type == "BIFURCATION" ? 2 : 0) << i;
    EXPECT_EQ(std::to_string(got.x), jsonValue(json, "positionX", &at)) << i;
    EXPECT_EQ(std::to_string(got.y), jsonValue(json, "positionY", &at)) << i;
    // The JSON angle is the raw byte, so it goes through the same ISO conversion before degrees
    // are compared.
    const int angleByte = std::stoi(jsonValue(json, "angle", &at));
    EXPECT_EQ(got.angle, finger_record::isoAngleDegrees(static_cast<uint8_t>(angleByte))) << i;
  }
  EXPECT_EQ(i, t.minutiaCount);
  EXPECT_EQ(i, 27);
}

// Every FingerJetFX record reads; written back as ISO and read again, every
// ridge minutia keeps its place and type, and its angle within 2 degrees.
TEST(FingerRecordPeers, FingerJetRecordsSurviveAnIsoRoundTrip) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates/fjfx-fvc2002-DB1_B");
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Only names longer than ".iso" that end in it are kept. The order readdir returns does not
    // matter, since each file is checked on its own.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".iso") names.push_back(name);
  }
  closedir(d);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const std::vector<uint8_t> bytes = readAll(dir + "/" + name);
    RdTemplate first(1, 1);
    ASSERT_NE(SerializadorISO().deserializa(&first, view(bytes)), nullptr) << name;
    ASSERT_GT(first.minutiaCount, 0) << name;
    const std::vector<uint8_t> again = test::finger::writeFormat(first, kFormatIso);
    ASSERT_FALSE(again.empty()) << name;
    RdTemplate second(1, 1);
    ASSERT_NE(SerializadorISO().deserializa(&second, view(again)), nullptr) << name;
    // k indexes the rewritten template and advances only on types 1 and 2, since other minutiae
    // are not written back. This pairs both lists in order.
    int k = 0;
    for (int i = 0; i < first.minutiaCount; ++i) {
      const Minutia& m = first.minutiae[i];
      if (m.type != 1 && m.type != 2) continue;
      ASSERT_LT(k, second.minutiaCount) << name;
      const Minutia& r = second.minutiae[k++];
      EXPECT_EQ(r.x, m.x) << name << " " << i;
      EXPECT_EQ(r.y, m.y) << name << " " << i;
      EXPECT_EQ(r.type, m.type) << name << " " << i;
      EXPECT_LE(circularDistance(r.angle, m.angle), 2) << name << " " << i;
    }
    // Nothing extra may follow the last ridge minutia in the rewritten template.
    EXPECT_EQ(k, second.minutiaCount) << name;
    EXPECT_EQ(second.width, first.width) << name;
  }
}

}  // namespace
}  // namespace ridgel
