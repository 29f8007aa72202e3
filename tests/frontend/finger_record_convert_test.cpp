// RdConvertTemplate with ISO/IEC 19794-2 and ANSI INCITS 378 records: our
// own records and those of other software (skipped without the data folder).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/library_fixture.h"
#include "support/template_fixtures.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

// Two minutiae (100,120) and (140,90) joined by one segment, as format 1.
const std::vector<uint8_t> kFormat1 =
    hexBytes("a7 ff 01 02 64 00 78 00 01 1e 00 8c 00 5a 00 02 c8 00 01 00 00 01");

class FingerRecordConvertTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }

  static int convert(const std::vector<uint8_t>& in, int format, std::vector<uint8_t>* out,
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

TEST_F(FingerRecordConvertTest, PeerRecords) {
  RIDGEL_REQUIRE_DATA(dir, "peer-templates");
  const struct {
    const char* file;
    int code;
  } cases[] = {
      {"fmr.iso2005", RD_OK},
      {"fmr.ansi2004", RD_OK},
      {"iso19794p2v2005-sample.dat", RD_OK},
      {"safis-iso-probe.dat", RD_OK},
      {"fmr.ansi2007", RD_ERROR_UNSUPPORTED_FORMAT},
      {"ansi378v2004-sample.dat", RD_ERROR_UNSUPPORTED_FORMAT},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = readAll(dir + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    for (int format : {1, 200, 201}) {
      std::vector<uint8_t> out;
      EXPECT_EQ(c.code, convert(bytes, format, &out)) << c.file << " -> " << format;
    }
  }
}

}  // namespace
}  // namespace ridgel::test
