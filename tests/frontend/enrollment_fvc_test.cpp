// Enrollment on FVC2002 DB1_B through the API: a reference enrolled from
// impressions 1..3 against a reference extracted from impression 1 alone,
// both verified with impressions 4..8 of the same finger. Enrollment keeps
// only minutiae found in more than one sample, so a larger share of the
// enrolled reference's minutiae is found again in the later impressions,
// and their scores are higher. Its genuine rate is not higher (92% against
// 94% at threshold 20): only a floor is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/context/context_table.h"
#include "frontend/context/matched_pairs.h"
#include "frontend/library_fixture.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr int kCapacity = 10000;
constexpr int kVerifyThreshold = 20;

using Bytes = std::vector<unsigned char>;

class EnrollmentFvcTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

struct Tally {
  int pairs = 0, matches = 0;
  double scoreSum = 0;
  double confirmedSum = 0;  // share of the reference's minutiae the matcher paired
  void add(int score, double confirmed) {
    ++pairs;
    matches += score >= kVerifyThreshold;
    scoreSum += score;
    confirmedSum += confirmed;
  }
  double rate() const { return pairs ? double(matches) / pairs : 0.0; }
  double meanScore() const { return pairs ? scoreSum / pairs : 0.0; }
  double meanConfirmed() const { return pairs ? confirmedSum / pairs : 0.0; }
};

// The minutia count of a format-1 template (its fourth byte).
int minutiaCount(const Bytes& format1) { return format1[3]; }

// The share of the reference's minutiae that the last verification of
// context 0 paired with minutiae of the probe.
double confirmedShare(const Bytes& reference) {
  ContextLock context(contextTable(), 0);
  MatchedPairs pairs;
  if (!context || context->lastMatch(&pairs) != 0 || minutiaCount(reference) == 0) return 0;
  return double(pairs.minutiae) / minutiaCount(reference);
}

TEST_F(EnrollmentFvcTest, EnrolledReferencesHaveMoreMinutiaeConfirmedAndHigherGenuineScores) {
  RIDGEL_REQUIRE_DATA(folder, "fvc2002/DB1_B");
  if (kSanitizerBuild) GTEST_SKIP() << "eighty extractions are too slow here";
  Tally single, enrolled;
  for (int finger = 101; finger <= 110; ++finger) {
    std::vector<PgmImage> images;
    for (int i = 1; i <= 8; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/%03d_%d.pgm", finger, i);
      auto image = readPgm(folder + name);
      ASSERT_TRUE(image.has_value()) << name;
      images.push_back(std::move(*image));
    }
    auto extract = [](const PgmImage& image) {
      Bytes t(kCapacity);
      int size = kCapacity;
      EXPECT_GE(RdExtract(image.pixels.data(), image.width, image.height, 500, t.data(), &size, 0), 0);
      return t;
    };
    const Bytes one = extract(images[0]);
    ASSERT_EQ(RD_OK, RdStartEnroll(0));
    Bytes merged(kCapacity);
    int cls = -1, quality = 0;
    for (int i = 0; i < 3; ++i) {
      int size = kCapacity;
      cls = RdEnroll(images[i].pixels.data(), images[i].width, images[i].height, 500, merged.data(),
                     &size, &quality, RD_TEMPLATE_FORMAT1, 0);
    }
    ASSERT_GE(cls, RD_ENROLL_LOW) << "finger " << finger;
    for (int i = 3; i < 8; ++i) {
      const Bytes probe = extract(images[i]);
      int score = 0;
      ASSERT_GE(RdVerify(probe.data(), one.data(), &score, 0), 0);
      single.add(score, confirmedShare(one));
      ASSERT_GE(RdVerify(probe.data(), merged.data(), &score, 0), 0);
      enrolled.add(score, confirmedShare(merged));
    }
  }
  RecordProperty("single_genuine_rate", std::to_string(single.rate()));
  RecordProperty("enrolled_genuine_rate", std::to_string(enrolled.rate()));
  std::printf("genuine rate at %d: impression 1 %.1f%%, enrolled 1..3 %.1f%%; mean genuine score %.1f, %.1f\n",
              kVerifyThreshold, 100 * single.rate(), 100 * enrolled.rate(), single.meanScore(),
              enrolled.meanScore());
  std::printf("share of the reference's minutiae paired: impression 1 %.3f, enrolled 1..3 %.3f\n",
              single.meanConfirmed(), enrolled.meanConfirmed());
  EXPECT_GT(enrolled.meanConfirmed(), single.meanConfirmed());
  EXPECT_GT(enrolled.meanScore(), single.meanScore());
  EXPECT_GE(enrolled.rate(), 0.85);
}

}  // namespace
}  // namespace ridgel::test
