// A context answers a pair the same whatever it read before: an ISO or ANSI
// record whose minutiae lie past the context's limits raises the limits for
// that record only, not for the templates read after it, and its minutia
// qualities do not stay with a record of the library's own formats read
// after it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "features/formats/iso_ansi/minutiae_record_builder.h"
#include "frontend/iso_test_records.h"
#include "frontend/library_fixture.h"

namespace ridgel::test {
namespace {

constexpr int kMinutiae = 31;  // 30 on the grid, the last one at x 600

// A 700-pixel-wide finger record: 30 minutiae inside 500 x 500, one at
// (600, 250).
std::vector<uint8_t> wideRecord(bool iso) {
  MinutiaeRecord r;
  EXPECT_EQ(kRecordOk, iso ? createIsoRecord(r, 700, 500, 197, 197, 1)
                           : createAnsiRecord(r, 700, 500, 197, 197, 1));
  EXPECT_EQ(kRecordOk, setRecordView(r, 0, 1, 0, 0, 80, kMinutiae));
  for (int i = 0; i < kMinutiae; ++i) {
    const bool far = i == kMinutiae - 1;
    EXPECT_EQ(kRecordOk, setRecordMinutia(r, 0, i, 1 + i % 2, far ? 600 : isoTestX(i),
                                          far ? 250 : isoTestY(i), (i * 37) % 180, 60));
  }
  std::vector<uint8_t> bytes(1 << 12);
  int size = static_cast<int>(bytes.size());
  EXPECT_EQ(kRecordOk, serializeRecord(r, bytes.data(), &size));
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

struct Answer {
  int code = 0;
  int score = 0;
  bool operator==(const Answer& o) const { return code == o.code && score == o.score; }
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.code << " (score " << a.score << ")"; }

class ReadLimitsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

TEST_F(ReadLimitsTest, TemplatesPastTheLimitsGetTheSameAnswerWhateverTheContextReadBefore) {
  const std::vector<uint8_t> iso = wideRecord(true);
  const std::vector<uint8_t> ansi = wideRecord(false);

  // Makes a context, lets it read `before` (verified against itself) and
  // answers for `tpl`: verified against itself, and identified against the
  // ISO record prepared as the reference.
  auto answers = [&](const std::vector<uint8_t>* before, const std::vector<uint8_t>& tpl,
                     Answer* verify, Answer* identify) {
    int id = -1;
    ASSERT_EQ(RD_OK, RdCreateContext(&id));
    int score = 0;
    if (before != nullptr) {
      ASSERT_EQ(RD_MATCH, RdVerify(before->data(), before->data(), &score, id))
          << "the record itself reads, its limits raised";
    }
    verify->code = RdVerify(tpl.data(), tpl.data(), &verify->score, id);
    ASSERT_EQ(RD_OK, RdIdentifyPrepare(iso.data(), id));
    identify->code = RdIdentify(tpl.data(), &identify->score, id);
    EXPECT_EQ(RD_OK, RdDestroyContext(id));
  };

  const struct {
    const char* name;
    int format;
  } formats[] = {{"format 1", 1}, {"format 3", 3}, {"classic", 100}};
  const struct {
    const char* name;
    const std::vector<uint8_t>* record;
  } primers[] = {{"ISO", &iso}, {"ANSI", &ansi}};

  for (const auto& f : formats) {
    std::vector<uint8_t> tpl(1 << 14);
    int size = static_cast<int>(tpl.size());
    ASSERT_EQ(RD_OK, RdConvertTemplate(iso.data(), tpl.data(), &size, 0, f.format)) << f.name;
    tpl.resize(static_cast<size_t>(size));

    Answer freshVerify, freshIdentify;
    answers(nullptr, tpl, &freshVerify, &freshIdentify);
    // x 600 lies past the context's limits of 500.
    EXPECT_EQ(RD_ERROR_INVALID_TEMPLATE, freshVerify.code) << f.name;
    EXPECT_EQ(RD_ERROR_INVALID_TEMPLATE, freshIdentify.code) << f.name;

    for (const auto& p : primers) {
      Answer verify, identify;
      answers(p.record, tpl, &verify, &identify);
      EXPECT_EQ(freshVerify, verify) << f.name << " verified after " << p.name;
      EXPECT_EQ(freshIdentify, identify) << f.name << " identified after " << p.name;
    }
  }
}

// A record of the library's own formats keeps no minutia quality: every
// minutia reads with quality 0, whatever record the work buffer held before,
// so the matcher keeps the same best minutiae of an oversized template.
TEST_F(ReadLimitsTest, OwnFormatMinutiaeKeepNoQualityOfAnEarlierRecord) {
  // 121 minutiae, more than the matcher compares, the best ones last.
  const std::vector<uint8_t> iso = isoRecordWithMinutiae(
      121, [](int i) { return 100 - (i * 53) % 101; }, [](int i) { return (i * 37) % 256; });

  auto verifyAfter = [&](const std::vector<uint8_t>* before, const std::vector<uint8_t>& tpl) {
    int id = -1;
    Answer a;
    EXPECT_EQ(RD_OK, RdCreateContext(&id));
    int score = 0;
    if (before != nullptr) RdVerify(before->data(), before->data(), &score, id);
    a.code = RdVerify(tpl.data(), iso.data(), &a.score, id);
    EXPECT_EQ(RD_OK, RdDestroyContext(id));
    return a;
  };

  for (const int format : {1, 3}) {
    std::vector<uint8_t> tpl(1 << 14);
    int size = static_cast<int>(tpl.size());
    ASSERT_EQ(RD_OK, RdConvertTemplate(iso.data(), tpl.data(), &size, 0, format)) << format;
    tpl.resize(static_cast<size_t>(size));
    EXPECT_EQ(verifyAfter(nullptr, tpl), verifyAfter(&iso, tpl)) << "format " << format;
  }
}

}  // namespace
}  // namespace ridgel::test
