// ISO/IEC 19794-2 and ANSI INCITS 378 records through the API: conversion of
// our own records, records of other software (skipped without the data
// folder) converted and matched, records converted to their own format again
// and again, and records larger than the matcher.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "frontend/db1b_record_checksums.h"
#include "frontend/iso_test_records.h"
#include "frontend/library_fixture.h"
#include "support/pgm.h"
#include "support/template_fixtures.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// Two minutiae (100,120) and (140,90) joined by one segment, as format 1.
const std::vector<uint8_t> kFormat1 =
    hexBytes("a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01");

// RdConvertTemplate on context 0; `out` holds exactly the written bytes.
int convert(const std::vector<uint8_t>& in, int format, std::vector<uint8_t>* out,
            int capacity = 1 << 16) {
  std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
  int size = capacity;
  const int code = RdConvertTemplate(in.data(), buffer.data(), &size, 0, format);
  if (code == RD_OK) {
    buffer.resize(static_cast<size_t>(size));
    *out = buffer;
  }
  return code;
}

class FingerRecordConvertTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

TEST_F(FingerRecordConvertTest, OwnRecordsConvertBothWays) {
  for (int format : {200, 201}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> record, back;
    ASSERT_EQ(RD_OK, convert(kFormat1, format, &record));
    EXPECT_EQ(hexBytes("464d5200 20323000"), std::vector<uint8_t>(record.begin(), record.begin() + 8));
    ASSERT_EQ(RD_OK, convert(record, 1, &back));
    ASSERT_EQ(kFormat1.size(), back.size());
    // Positions and types survive; angles only within the record's steps.
    for (size_t i : {4u, 5u, 6u, 7u, 8u, 11u, 12u, 13u, 14u, 15u}) {
      EXPECT_EQ(kFormat1[i], back[i]) << i;
    }
    std::vector<uint8_t> small;
    EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL,
              convert(kFormat1, format, &small, static_cast<int>(record.size()) - 1));
  }
}

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The records of other software: every file of the folder but the decoded
// .json twins, and every FingerJetFX record.
std::vector<std::string> peerRecordFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (const std::string& sub : {std::string(), std::string("/fjfx-fvc2002-DB1_B")}) {
    DIR* d = opendir((dir + sub).c_str());
    if (d == nullptr) continue;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const std::string path = dir + sub + "/" + name;
      struct stat st {};
      if (name[0] == '.' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (name.size() > 5 && name.substr(name.size() - 5) == ".json") continue;
      files.push_back(path);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every record other software wrote reads, converts to ISO and to ANSI and
// back, and matches itself and its conversions.
TEST_F(FingerRecordConvertTest, PeerRecordsConvertAndMatchThemselves) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  const std::vector<std::string> files = peerRecordFiles(dir);
  ASSERT_GT(files.size(), 80u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = readAll(file);
    ASSERT_FALSE(bytes.empty());
    std::vector<uint8_t> out;
    if (file.find("fmr.ansi2007") != std::string::npos) {  // the 2009 edition: not read
      EXPECT_EQ(RD_ERROR_UNSUPPORTED_FORMAT, convert(bytes, 200, &out));
      continue;
    }
    int score = 0;
    EXPECT_EQ(RD_MATCH, RdVerify(bytes.data(), bytes.data(), &score, 0)) << score;
    for (int format : {200, 201}) {
      std::vector<uint8_t> record, back;
      ASSERT_EQ(RD_OK, convert(bytes, format, &record)) << format;
      ASSERT_EQ(RD_OK, convert(record, 1, &back)) << format;
      EXPECT_EQ(RD_MATCH, RdVerify(bytes.data(), record.data(), &score, 0)) << format << ": " << score;
      EXPECT_EQ(RD_MATCH, RdVerify(back.data(), bytes.data(), &score, 0)) << format << ": " << score;
    }
  }
}

// Converts `record` to `format` once, then ten more times from the last
// result: every pass after the first gives the first pass's bytes. Returns
// the first pass (empty when it failed).
std::vector<uint8_t> expectRewritesSettle(const std::vector<uint8_t>& record, int format) {
  std::vector<uint8_t> first;
  EXPECT_EQ(RD_OK, convert(record, format, &first));
  std::vector<uint8_t> bytes = first;
  for (int pass = 2; pass <= 11 && !bytes.empty(); ++pass) {
    std::vector<uint8_t> next;
    EXPECT_EQ(RD_OK, convert(bytes, format, &next)) << pass;
    EXPECT_EQ(first, next) << "pass " << pass;
    bytes = next;
  }
  return first;
}

// Every ISO and ANSI record of other software, converted to its own format
// and then again and again, keeps the bytes of the first conversion: its
// minutiae do not turn a step with each pass.
TEST_F(FingerRecordConvertTest, PeerRecordsRewrittenInTheirOwnFormatSettle) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  for (const std::string& file : peerRecordFiles(dir)) {
    if (file.find("fmr.ansi2007") != std::string::npos) continue;  // not read
    SCOPED_TRACE(file);
    const size_t slash = file.rfind('/');
    const int format = file.find("ansi", slash) != std::string::npos ? RD_TEMPLATE_ANSI
                                                                      : RD_TEMPLATE_ISO;
    EXPECT_FALSE(expectRewritesSettle(readAll(file), format).empty());
  }
}

// Every ISO record of other software taken through ANSI and back settles
// after the first pass: later passes give the same bytes, no minutia
// turning a further step each time.
TEST_F(FingerRecordConvertTest, PeerIsoRecordsTakenThroughAnsiAndBackSettle) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  for (const std::string& file : peerRecordFiles(dir)) {
    const size_t slash = file.rfind('/');
    if (file.find("ansi", slash) != std::string::npos) continue;
    SCOPED_TRACE(file);
    std::vector<uint8_t> ansi;
    std::vector<uint8_t> first;
    ASSERT_EQ(RD_OK, convert(readAll(file), RD_TEMPLATE_ANSI, &ansi));
    ASSERT_EQ(RD_OK, convert(ansi, RD_TEMPLATE_ISO, &first));
    std::vector<uint8_t> bytes = first;
    for (int pass = 2; pass <= 6; ++pass) {
      ASSERT_EQ(RD_OK, convert(bytes, RD_TEMPLATE_ANSI, &ansi)) << pass;
      ASSERT_EQ(RD_OK, convert(ansi, RD_TEMPLATE_ISO, &bytes)) << pass;
      EXPECT_EQ(first, bytes) << "pass " << pass;
    }
  }
}

// The ISO and ANSI records extracted from DB1_B are the bytes extraction
// wrote before reading learnt to keep them (db1b_record_checksums.h), and converting
// them to their own format, once or eleven times, changes none of them.
TEST_F(FingerRecordConvertTest, ExtractedRecordsRewrittenInTheirOwnFormatKeepTheirBytes) {
  RIDGEL_REQUIRE_DATA(dir, "fvc2002/DB1_B");
  // Sanitizer builds check every eighth image to keep the run short.
  const size_t stride = kSanitizerBuild ? 8 : 1;
  for (size_t i = 0; i < std::size(kDb1bRecordChecksums); i += stride) {
    const Db1bRecordChecksums& expected = kDb1bRecordChecksums[i];
    SCOPED_TRACE(expected.image);
    const auto image = readPgm(dir + "/" + expected.image + ".pgm");
    ASSERT_TRUE(image.has_value());
    const std::pair<int, uint64_t> records[] = {{RD_TEMPLATE_ISO, expected.iso},
                                                {RD_TEMPLATE_ANSI, expected.ansi}};
    for (const auto& [format, checksum] : records) {
      std::vector<uint8_t> record(1 << 14);
      int size = static_cast<int>(record.size());
      ASSERT_GE(RdExtractEx(image->pixels.data(), image->width, image->height, 500, record.data(),
                            &size, 0, format),
                0)
          << format;
      record.resize(static_cast<size_t>(size));
      EXPECT_EQ(checksum, recordChecksum(record)) << format;
      EXPECT_EQ(record, expectRewritesSettle(record, format)) << format;
    }
  }
}

// Records holding more minutiae than the matcher are matched on their best
// minutiae rather than refused.
TEST_F(FingerRecordConvertTest, OversizedTemplatesMatchOnTheirBestMinutiae) {
  int score = 0;
  const std::vector<uint8_t> iso108 =
      isoRecordWithMinutiae(108, [](int i) { return 20 + (i * 13) % 81; }, [](int i) { return (i * 29) % 256; });
  EXPECT_EQ(RD_MATCH, RdVerify(iso108.data(), iso108.data(), &score, 0)) << score;
  ASSERT_EQ(RD_OK, RdIdentifyPrepare(iso108.data(), 0));
  EXPECT_EQ(RD_MATCH, RdIdentify(iso108.data(), &score, 0)) << score;

  // 1000 minutiae in the library's own format 3.
  RdTemplate big(1000, 1);
  for (int i = 0; i < 1000; ++i) {
    big.minutiae[i] = makeMinutia(5 + (i * 7) % 490, 5 + (i * 11 + i / 70) % 490, 1, (i * 31) % 360);
  }
  big.minutiaCount = 1000;
  big.segments[0] = makeSegment(0, 1);
  big.segmentCount = 1;
  big.calculaSegmento(0);
  const std::vector<uint8_t> format3 = serialize(big, 3);
  ASSERT_FALSE(format3.empty());
  EXPECT_EQ(RD_MATCH, RdVerify(format3.data(), format3.data(), &score, 0)) << score;

  // A record no reader accepts is still refused.
  std::vector<uint8_t> broken = iso108;
  broken[26] = 101;  // finger quality above 100
  EXPECT_EQ(RD_ERROR_INVALID_TEMPLATE, RdVerify(broken.data(), iso108.data(), &score, 0));
}

}  // namespace
}  // namespace ridgel::test
