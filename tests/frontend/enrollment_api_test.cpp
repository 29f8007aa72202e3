// RdStartEnroll and RdEnroll through the engine context on real prints: the
// first two samples answer 0 and write nothing, the third consolidates into
// the caller's format, and the failures map to the public codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/context/context_table.h"
#include "frontend/context/ridgel_context.h"
#include "frontend/library_fixture.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::test {
namespace {

constexpr int kBufferSize = 10000;

class EnrollmentApiTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }

  // Impression i of finger f of DB1_B, or an empty image when absent.
  static PgmImage impression(int finger, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "fvc2002/DB1_B/%03d_%d.pgm", finger, i);
    const std::string path = dataPath(name);
    if (path.empty()) return {};
    return readPgm(path).value_or(PgmImage{});
  }

  static int enroll(const PgmImage& image, std::vector<unsigned char>* out, int* quality,
                    int format = RD_TEMPLATE_FORMAT1, int context = 0) {
    out->assign(kBufferSize, 0xEE);
    int size = kBufferSize;
    const int result = RdEnroll(image.pixels.data(), image.width, image.height, 500, out->data(),
                                &size, quality, format, context);
    out->resize(result >= 0 ? size_t(size) : out->size());
    return result;
  }

  static int samplesHeld(int id = 0) {
    auto* c = static_cast<RidgelContext*>(contextTable().lockContext(id));
    const int n = c->enrollmentSet().sampleCount();
    contextTable().unlockContext(id);
    return n;
  }
};

TEST_F(EnrollmentApiTest, ThirdSampleConsolidatesIntoTheRequestedFormat) {
  const PgmImage first = impression(101, 1);
  if (first.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  std::vector<unsigned char> out;
  int quality = -7;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(RD_OK, enroll(impression(101, i), &out, &quality));
    EXPECT_EQ(quality, -7);
    EXPECT_EQ(out[0], 0xEE) << "nothing is written before the third sample";
  }
  const int cls = enroll(impression(101, 3), &out, &quality, RD_TEMPLATE_ISO);
  EXPECT_GE(cls, RD_ENROLL_LOW);
  EXPECT_LE(cls, RD_ENROLL_VERY_GOOD);
  EXPECT_GE(quality, 10);
  ASSERT_GT(out.size(), 4u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "FMR");

  // The consolidated template verifies a later impression of the finger.
  std::vector<unsigned char> merged;
  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  for (int i = 1; i <= 3; ++i) ASSERT_GE(enroll(impression(101, i), &merged, &quality), 0);
  std::vector<unsigned char> probe(kBufferSize);
  int size = kBufferSize;
  const PgmImage later = impression(101, 5);
  ASSERT_GE(RdExtract(later.pixels.data(), later.width, later.height, 500, probe.data(), &size, 0),
            0);
  int score = 0;
  EXPECT_EQ(RD_MATCH, RdVerify(probe.data(), merged.data(), &score, 0));

  // A new enrollment starts empty.
  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  EXPECT_EQ(samplesHeld(), 0);
}

// Minutiae of a format 1 record: x, y, type, angle.
struct StoredMinutia {
  int x, y, type, angle;
};

std::vector<StoredMinutia> format1Minutiae(const std::vector<unsigned char>& t) {
  std::vector<StoredMinutia> out;
  if (t.size() < 4 || t[0] != 0xA7 || t[1] != 0xFF || t[2] != 1) return out;
  const size_t n = t[3];
  if (t.size() < 4 + 7 * n) return out;
  auto i16 = [&](size_t at) { return int(int16_t(uint16_t(t[at] | (t[at + 1] << 8)))); };
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 4 + 7 * i;
    out.push_back({i16(at), i16(at + 2), int(t[at + 4]), i16(at + 5)});
  }
  return out;
}

// Three captures that are one and the same image merge into that image's own
// template: same frame, same minutiae (up to the one-degree truncation of the
// averaged angle and the folding of minutiae closer than 5 pixels), and the
// same verification scores against a later impression.
TEST_F(EnrollmentApiTest, ThreeCopiesOfOneImpressionGiveBackItsTemplate) {
  const PgmImage first = impression(101, 1);
  if (first.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  std::vector<unsigned char> single(kBufferSize);
  int size = kBufferSize;
  ASSERT_GE(RdExtract(first.pixels.data(), first.width, first.height, 500, single.data(), &size,
                      0), 0);
  single.resize(size_t(size));
  const std::vector<StoredMinutia> own = format1Minutiae(single);
  ASSERT_FALSE(own.empty()) << "the default template format is format 1";

  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  std::vector<unsigned char> merged;
  int quality = 0;
  for (int i = 0; i < 3; ++i) ASSERT_GE(enroll(first, &merged, &quality), 0);
  const std::vector<StoredMinutia> kept = format1Minutiae(merged);

  int ridgeMinutiae = 0, folded = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    if (own[i].type != 1 && own[i].type != 2) continue;
    ++ridgeMinutiae;
    for (size_t j = 0; j < i; ++j) {
      if (std::abs(own[i].x - own[j].x) <= 5 && std::abs(own[i].y - own[j].y) <= 5) {
        ++folded;
        break;
      }
    }
  }
  EXPECT_LE(int(kept.size()), ridgeMinutiae);
  EXPECT_GE(int(kept.size()), ridgeMinutiae - folded);
  for (const StoredMinutia& m : kept) {
    bool found = false;
    for (const StoredMinutia& o : own) {
      const int turn = std::abs(m.angle - o.angle) % 360;
      found |= m.x == o.x && m.y == o.y && m.type == o.type && std::min(turn, 360 - turn) <= 1;
    }
    EXPECT_TRUE(found) << "merged minutia at (" << m.x << ", " << m.y << ") angle " << m.angle;
  }

  std::vector<unsigned char> probe(kBufferSize);
  size = kBufferSize;
  const PgmImage later = impression(101, 4);
  ASSERT_GE(RdExtract(later.pixels.data(), later.width, later.height, 500, probe.data(), &size, 0),
            0);
  int singleScore = 0, mergedScore = 0;
  ASSERT_GE(RdVerify(probe.data(), single.data(), &singleScore, 0), 0);
  ASSERT_GE(RdVerify(probe.data(), merged.data(), &mergedScore, 0), 0);
  EXPECT_NEAR(mergedScore, singleScore, 0.1 * singleScore);
}

TEST_F(EnrollmentApiTest, FailuresMapToThePublicCodes) {
  const PgmImage a = impression(102, 1);
  if (a.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  std::vector<unsigned char> out;
  int quality = 0;
  // A blank image is refused by the extractor and does not count.
  PgmImage blank;
  blank.width = 200;
  blank.height = 200;
  blank.pixels.assign(200 * 200, 255);
  const int refused = enroll(blank, &out, &quality);
  EXPECT_TRUE(refused == RD_ERROR_LOW_QUALITY || refused == RD_ERROR_EXTRACTION) << refused;
  EXPECT_EQ(samplesHeld(), 0);
  // So is a corner of a print whose template holds too few minutiae for
  // a segment: the sample is refused, not answered as a short buffer.
  PgmImage corner;
  corner.width = corner.height = 128;
  for (int y = 0; y < corner.height; ++y) {
    const auto row = a.pixels.begin() + std::ptrdiff_t(y) * a.width;
    corner.pixels.insert(corner.pixels.end(), row, row + corner.width);
  }
  EXPECT_EQ(RD_ERROR_LOW_QUALITY, enroll(corner, &out, &quality));
  EXPECT_EQ(samplesHeld(), 0);

  ASSERT_EQ(RD_OK, enroll(a, &out, &quality));
  ASSERT_EQ(RD_OK, enroll(impression(102, 2), &out, &quality));
  EXPECT_EQ(RD_ERROR_UNSUPPORTED_FORMAT, enroll(impression(102, 3), &out, &quality, 5));

  // A caller buffer too small for the consolidated template.
  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  ASSERT_EQ(RD_OK, enroll(a, &out, &quality));
  ASSERT_EQ(RD_OK, enroll(impression(102, 2), &out, &quality));
  std::vector<unsigned char> tiny(8, 0xEE);
  int size = int(tiny.size());
  const PgmImage third = impression(102, 3);
  EXPECT_EQ(RD_ERROR_BUFFER_TOO_SMALL, RdEnroll(third.pixels.data(), third.width, third.height,
                                                500, tiny.data(), &size, &quality, 1, 0));
}

// What one RdEnroll answered and wrote.
struct EnrollAnswer {
  int result;
  int quality;
  std::vector<unsigned char> bytes;
  bool operator==(const EnrollAnswer& o) const {
    return result == o.result && quality == o.quality && bytes == o.bytes;
  }
};

void PrintTo(const EnrollAnswer& a, std::ostream* os) {
  *os << "result " << a.result << ", quality " << a.quality << ", " << a.bytes.size() << " bytes";
}

// A refused call keeps no sample: refusing the third and the fourth sample
// and calling again gives, byte for byte, what calls that were never
// refused give. An unsupported format is refused for every sample.
TEST_F(EnrollmentApiTest, ARefusedCallKeepsNoSample) {
  const PgmImage first = impression(101, 1);
  if (first.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  const PgmImage images[] = {first, impression(101, 2), impression(101, 3), impression(101, 4)};
  auto call = [](const PgmImage& image, int capacity, int format = RD_TEMPLATE_FORMAT1) {
    EnrollAnswer a{0, -7, std::vector<unsigned char>(size_t(capacity), 0xEE)};
    int size = capacity;
    a.result = RdEnroll(image.pixels.data(), image.width, image.height, 500, a.bytes.data(),
                        &size, &a.quality, format, 0);
    if (a.result < 0) {
      EXPECT_EQ(size, capacity) << "a refusal leaves the capacity";
    }
    a.bytes.resize(size_t(size));
    return a;
  };

  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  std::vector<EnrollAnswer> clean;
  for (const PgmImage& image : images) clean.push_back(call(image, kBufferSize));
  ASSERT_GE(clean[2].result, RD_ENROLL_LOW);
  ASSERT_GE(clean[3].result, RD_ENROLL_LOW);

  ASSERT_EQ(RD_OK, RdStartEnroll(0));
  EXPECT_EQ(RD_ERROR_UNSUPPORTED_FORMAT, call(images[0], kBufferSize, 5).result);
  EXPECT_EQ(samplesHeld(), 0) << "the format is looked at before the sample is taken";
  for (int i = 0; i < 2; ++i) ASSERT_EQ(RD_OK, call(images[i], kBufferSize).result);
  for (int i = 2; i < 4; ++i) {
    SCOPED_TRACE(i);
    const struct {
      int capacity, format, code;
    } refusals[] = {{10, RD_TEMPLATE_FORMAT1, RD_ERROR_BUFFER_TOO_SMALL},
                    {kBufferSize, 5, RD_ERROR_UNSUPPORTED_FORMAT},
                    {int(clean[size_t(i)].bytes.size()) - 1, RD_TEMPLATE_FORMAT1,
                     RD_ERROR_BUFFER_TOO_SMALL}};
    for (const auto& r : refusals) {
      const EnrollAnswer refused = call(images[i], r.capacity, r.format);
      EXPECT_EQ(r.code, refused.result);
      EXPECT_EQ(-7, refused.quality) << "nothing is written";
      EXPECT_EQ(samplesHeld(), i);
    }
    EXPECT_EQ(clean[size_t(i)], call(images[i], kBufferSize));
  }
}

TEST_F(EnrollmentApiTest, TheTwentyFirstSampleAnswersFull) {
  const PgmImage a = impression(103, 1);
  if (a.pixels.empty()) GTEST_SKIP() << "FVC2002 DB1_B not found";
  if (kSanitizerBuild) GTEST_SKIP() << "twenty consolidations are too slow here";
  std::vector<unsigned char> out;
  int quality = 0;
  for (int i = 0; i < 20; ++i) ASSERT_GE(enroll(a, &out, &quality), 0) << i;
  EXPECT_EQ(samplesHeld(), 20);
  EXPECT_EQ(RD_ENROLL_MAX_SAMPLES, enroll(a, &out, &quality));
  EXPECT_EQ(samplesHeld(), 20);
}

}  // namespace
}  // namespace ridgel::test
