// EnrollmentSet: synthetic impressions of one finger consolidated into one
// template, and the refusals and failures around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "matching/enrollment/enrollment_set.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/synthetic_samples.h"

namespace ridgel {
namespace {

using namespace enrollment_test;

// Four poses of one finger, with index 1 the all-zero pose. Each pose is also the frame in which
// compare expects the output when its sample is the reference.
const Pose kPoses[] = {{-10, 12, -8}, {0, 0, 0}, {8, -20, 15}, {15, 25, 10}};

// Pairs the ground-truth minutiae with the set built from them, so the consolidated output can be
// scored against the truth.
struct Enrollment {
  std::vector<TrueMinutia> truth;
  EnrollmentSet set;
};

// Adds one synthetic template per pose at quality 60. Without images, a null pointer goes in with
// the real width and height, and addSample must still accept it.
void addImpressions(Enrollment* e, std::mt19937& rng, bool withImages) {
  for (const Pose& pose : kPoses) {
    const std::vector<uint8_t> bytes = impressionTemplate(e->truth, pose, rng, 3);
    const std::vector<uint8_t> image = withImages ? impressionImage(pose) : std::vector<uint8_t>();
    ASSERT_EQ(e->set.addSample(withImages ? image.data() : nullptr, kImageWidth, kImageHeight, 500,
                               bytes.data(), bytes.size(), 60),
              0);
  }
}

struct Agreement {
  double recall;     // true minutiae with an output within 5 px and 15 degrees
  double strays;     // output minutiae farther than 8 px from every true one
};

// Maps each true minutia into the reference frame, then scores recall and strays. A true minutia
// counts once, at its first output within 5 px and 15 degrees. A stray is an output over 8 px from
// every expected point, with angle not checked. An empty output scores strays 1.0, so it fails any
// stray limit.
Agreement compare(const std::vector<TrueMinutia>& truth, const MinutiaGraph& out,
                  const Pose& frame) {
  std::vector<std::pair<double, double>> expected;
  for (const TrueMinutia& t : truth) {
    double x = 0, y = 0;
    toImpression(frame, t.x, t.y, &x, &y);
    expected.push_back({x, y});
  }
  int found = 0;
  for (size_t i = 0; i < truth.size(); ++i) {
    // C++ % keeps the sign, so an angle of 5 turned by -8 gives -3 here. The comparison below
    // therefore adds 360 again: (-3 + 360) % 360 = 357.
    const int angle = int(std::lround(truth[i].angle + frame.degrees)) % 360;
    for (uint32_t k = 0; k < out.minutiaCount; ++k) {
      const double d = std::hypot(out.minutiae[k].x - expected[i].first,
                                  out.minutiae[k].y - expected[i].second);
      int da = std::abs(out.minutiae[k].angle - (angle + 360) % 360);
      // Takes the shorter way round the circle: output 2 against expected 357 gives 355, reduced
      // to 5.
      da = std::min(da, 360 - da);
      if (d <= 5.0 && da <= 15) {
        ++found;
        break;
      }
    }
  }
  int strays = 0;
  for (uint32_t k = 0; k < out.minutiaCount; ++k) {
    double nearest = 1e9;
    for (const auto& p : expected) {
      nearest = std::min(nearest, std::hypot(out.minutiae[k].x - p.first, out.minutiae[k].y - p.second));
    }
    strays += nearest > 8.0;
  }
  return {double(found) / truth.size(), out.minutiaCount ? double(strays) / out.minutiaCount : 1.0};
}

// The bool parameter chooses whether each sample is added with its image.
class SyntheticEnrollment : public ::testing::TestWithParam<bool> {};

TEST_P(SyntheticEnrollment, FourImpressionsConsolidateOntoTheTrueMinutiae) {
  std::mt19937 rng(20261214);
  Enrollment e;
  e.truth = trueFinger(rng, 40);
  addImpressions(&e, rng, GetParam());
  std::vector<uint8_t> out(10000);
  int32_t length = int32_t(out.size()), coverage = -1, quality = -1;
  // consolidate returns how many samples went into the result, and at least three of the four must
  // merge.
  const int32_t merged = e.set.consolidate(out.data(), &length, &coverage, &quality);
  ASSERT_GE(merged, 3);
  // Coverage and quality start at -1, so these checks prove they were written. The result quality
  // equals the 60 given to every sample.
  EXPECT_EQ(quality, 60);
  EXPECT_GE(coverage, 0);

  GeometryTablesPtr tables;
  {
    GeometryTables* t = nullptr;
    ASSERT_EQ(buildGeometryTables(&t), 1);
    tables.reset(t);
  }
  MinutiaGraph* raw = nullptr;
  ASSERT_EQ(readGraphTemplateV1(&raw, out.data(), size_t(length), tables.get()), 1);
  MinutiaGraphPtr parsed(raw);
  // The output lies in the reference sample's frame, so that sample's pose is the one the truth is
  // mapped through.
  const int32_t reference = e.set.referenceSample();
  ASSERT_GE(reference, 0);
  const Agreement a = compare(e.truth, *parsed, kPoses[reference]);
  EXPECT_GE(a.recall, 0.85);
  EXPECT_LE(a.strays, 0.10);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutImages, SyntheticEnrollment, ::testing::Bool());

// Quality 9 is refused and 10 accepted, so 10 is the lowest kept. Once kCapacity samples (20) are
// held, the next is refused and the count stays put.
TEST(EnrollmentSet, RefusesLowQualityAndTheTwentyFirstSample) {
  std::mt19937 rng(7);
  const std::vector<TrueMinutia> truth = trueFinger(rng, 30);
  const std::vector<uint8_t> bytes = impressionTemplate(truth, kPoses[1], rng, 0);
  EnrollmentSet set;
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 9), -1);
  EXPECT_EQ(set.sampleCount(), 0);
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 10), 0);
  for (int i = 1; i < EnrollmentSet::kCapacity; ++i) {
    ASSERT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 50), 0);
  }
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 50), -1);
  EXPECT_EQ(set.sampleCount(), 20);
  // Unreadable bytes, a truncated template and an image of no size are refused.
  set.reset();
  // Unparseable bytes, a template three bytes short and a non-null image with zero width each
  // fail, and none leaves a sample behind. A null image with zero sides was accepted above.
  const uint8_t junk[4] = {1, 2, 3, 4};
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, junk, sizeof junk, 50), -1);
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size() - 3, 50), -1);
  const uint8_t pixel = 0;
  EXPECT_EQ(set.addSample(&pixel, 0, 1, 500, bytes.data(), bytes.size(), 50), -1);
  EXPECT_EQ(set.sampleCount(), 0);
}

TEST(EnrollmentSet, SamplesAreShiftedAndCountOnlyRidgeMinutiae) {
  // Two ridge minutiae and a trailing core and delta.
  MinutiaGraphPtr g(newMinutiaGraph(8, 4));
  const int16_t at[4][3] = {{10, 20, kGraphEnding}, {60, 90, kGraphBifurcation},
                            {40, 40, kGraphCore}, {70, 30, kGraphDelta}};
  for (const auto& p : at) {
    GraphMinutia& m = g->minutiae[g->minutiaCount++];
    m.x = p[0];
    m.y = p[1];
    m.type = int8_t(p[2]);
  }
  // The second edge joins the ending to the core and must not survive addSample.
  GraphEdge edge;
  edge.endA = 0;
  edge.endB = 1;
  addEdge(g.get(), edge);
  edge.endB = 2;
  addEdge(g.get(), edge);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(writeGraphTemplateV1(&bytes, g.get()), 1);

  EnrollmentSet set;
  ASSERT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 40), 0);
  const MinutiaGraph* s = set.sample(0);
  // Only the ending and the bifurcation remain. Each starts with one vote for its own type and a
  // found count of 1.
  ASSERT_EQ(s->minutiaCount, 2u);
  EXPECT_EQ(s->edgeCount, 1u);  // the edge to the core is gone
  // Every coordinate moves by 100: x 10 becomes 110 and y 90 becomes 190.
  EXPECT_EQ(s->minutiae[0].x, 110);
  EXPECT_EQ(s->minutiae[1].y, 190);
  EXPECT_EQ(s->minutiae[0].typeVotes[kGraphEnding], 1);
  EXPECT_EQ(s->minutiae[1].typeVotes[kGraphBifurcation], 1);
  EXPECT_EQ(s->minutiae[1].foundCount, 1);
  // The bounds follow the shift and leave the core and delta out.
  EXPECT_EQ(s->minX, 110);
  // Had the delta counted, its x of 70 would have pushed maxX to 170.
  EXPECT_EQ(s->maxX, 160);
  EXPECT_EQ(s->minY, 120);
  EXPECT_EQ(s->maxY, 190);
  EXPECT_EQ(s->quality, 40u);

  // A minutia that the border would push past 16 bits refuses the sample.
  g->minutiae[1].x = 32700;
  ASSERT_EQ(writeGraphTemplateV1(&bytes, g.get()), 1);
  // 32700 plus the 100-pixel shift is 32800, above the int16 limit of 32767. The refused sample
  // leaves the first one in place.
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 40), -1);
  EXPECT_EQ(set.sampleCount(), 1);
}

// The stranger's impression sits between two of the finger, so only two merge and consolidate
// fails until a third impression of the finger arrives.
TEST(EnrollmentSet, ASampleOfAnotherFingerIsLeftOut) {
  std::mt19937 rng(31);
  const std::vector<TrueMinutia> finger = trueFinger(rng, 40);
  const std::vector<TrueMinutia> stranger = trueFinger(rng, 40);
  EnrollmentSet set;
  auto add = [&](const std::vector<TrueMinutia>& truth, const Pose& pose) {
    const std::vector<uint8_t> bytes = impressionTemplate(truth, pose, rng, 3);
    ASSERT_EQ(set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 60), 0);
  };
  add(finger, kPoses[0]);
  add(stranger, kPoses[1]);
  add(finger, kPoses[2]);
  std::vector<uint8_t> out(10000);
  int32_t length = int32_t(out.size()), coverage = 0, quality = 0;
  EXPECT_EQ(set.consolidate(out.data(), &length, &coverage, &quality), -1);
  EXPECT_NE(set.consolidated(), nullptr) << "the merge of two is held";
  add(finger, kPoses[3]);
  // With the fourth sample, three merge and the stranger is left out.
  EXPECT_EQ(set.consolidate(out.data(), &length, &coverage, &quality), 3);
}

TEST(EnrollmentSet, BlankImagesGiveNoCoverageWithoutDividingByZero) {
  std::mt19937 rng(41);
  const std::vector<TrueMinutia> truth = trueFinger(rng, 40);
  // An all-white image leaves an all-zero mask, checked sample by sample. Consolidation must still
  // merge all three and report coverage 0.
  const std::vector<uint8_t> white(size_t(kImageWidth) * kImageHeight, 255);
  EnrollmentSet set;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> bytes = impressionTemplate(truth, kPoses[i], rng, 3);
    ASSERT_EQ(set.addSample(white.data(), kImageWidth, kImageHeight, 500, bytes.data(),
                            bytes.size(), 60),
              0);
    EXPECT_EQ(countValue(set.sampleMask(i), 0), set.sampleMask(i)->width * set.sampleMask(i)->height);
  }
  std::vector<uint8_t> out(10000);
  int32_t length = int32_t(out.size()), coverage = -1, quality = 0;
  EXPECT_EQ(set.consolidate(out.data(), &length, &coverage, &quality), 3);
  EXPECT_EQ(coverage, 0);
}

TEST(EnrollmentSet, ConsolidationFailuresLeaveTheCallersBuffer) {
  std::mt19937 rng(99);
  Enrollment e;
  e.truth = trueFinger(rng, 40);
  // Filling with 0xEE shows whether a failed call wrote into the buffer.
  std::vector<uint8_t> out(10000, 0xEE);
  int32_t length = int32_t(out.size()), coverage = 0, quality = 0;
  EXPECT_EQ(e.set.consolidate(out.data(), &length, &coverage, &quality), -1);
  for (int i = 0; i < 2; ++i) {
    const std::vector<uint8_t> bytes = impressionTemplate(e.truth, kPoses[i], rng, 3);
    ASSERT_EQ(e.set.addSample(nullptr, 0, 0, 500, bytes.data(), bytes.size(), 60), 0);
  }
  // Two samples are not enough either, and length keeps the capacity the caller passed.
  EXPECT_EQ(e.set.consolidate(out.data(), &length, &coverage, &quality), -1);
  EXPECT_EQ(length, int32_t(out.size()));

  const std::vector<uint8_t> third = impressionTemplate(e.truth, kPoses[2], rng, 3);
  ASSERT_EQ(e.set.addSample(nullptr, 0, 0, 500, third.data(), third.size(), 60), 0);
  ASSERT_EQ(e.set.consolidate(out.data(), &length, &coverage, &quality), 3);
  const int32_t exact = length;
  // A capacity one byte short returns -3 and leaves both length and buffer untouched. The exact
  // capacity succeeds, and the buffer then starts with the template's first magic byte.
  int32_t shorter = exact - 1;
  std::vector<uint8_t> small(size_t(exact), 0xEE);
  EXPECT_EQ(e.set.consolidate(small.data(), &shorter, &coverage, &quality), -3);
  EXPECT_EQ(shorter, exact - 1);
  EXPECT_EQ(small[0], 0xEE);
  int32_t fits = exact;
  EXPECT_EQ(e.set.consolidate(small.data(), &fits, &coverage, &quality), 3);
  EXPECT_EQ(fits, exact);
  EXPECT_EQ(small[0], kGraphMagic0);

  // Minutiae come back in the caller's frame (no border shift).
  const MinutiaGraph* merged = e.set.consolidated();
  for (uint32_t i = 0; i < merged->minutiaCount; ++i) {
    EXPECT_GE(merged->minutiae[i].x, 0);
    EXPECT_LT(merged->minutiae[i].x, kImageWidth);
  }

  // reset drops the samples and the held result, so consolidate fails again as on an empty set.
  e.set.reset();
  EXPECT_EQ(e.set.consolidated(), nullptr);
  EXPECT_EQ(e.set.sample(0), nullptr);
  EXPECT_EQ(e.set.consolidate(out.data(), &length, &coverage, &quality), -1);
}

// Taking back the newest sample, as a refused enrollment call does, leaves
// the samples before it: adding it again consolidates into the same bytes.
TEST(EnrollmentSet, RemovingTheNewestSampleUndoesItsAdd) {
  std::mt19937 rng(31);
  const std::vector<TrueMinutia> truth = trueFinger(rng, 40);
  EnrollmentSet set;
  // Removing from an empty set does nothing.
  set.removeNewestSample();
  EXPECT_EQ(set.sampleCount(), 0);
  std::vector<std::vector<uint8_t>> samples;
  for (const Pose& pose : kPoses) samples.push_back(impressionTemplate(truth, pose, rng, 3));
  auto add = [&](size_t i) {
    const std::vector<uint8_t> image = impressionImage(kPoses[i]);
    ASSERT_EQ(set.addSample(image.data(), kImageWidth, kImageHeight, 500, samples[i].data(),
                            samples[i].size(), 60),
              0);
  };
  // Appends coverage and quality to the bytes, so the equality checks below also compare them.
  // max(length, 0) keeps a negative length from reaching resize.
  auto consolidated = [&] {
    std::vector<uint8_t> out(10000);
    int32_t length = int32_t(out.size()), coverage = -1, quality = -1;
    EXPECT_GE(set.consolidate(out.data(), &length, &coverage, &quality), 3);
    out.resize(size_t(std::max(length, 0)));
    out.push_back(uint8_t(coverage));
    out.push_back(uint8_t(quality));
    return out;
  };
  for (size_t i = 0; i < 3; ++i) add(i);
  const std::vector<uint8_t> ofThree = consolidated();
  add(3);
  const std::vector<uint8_t> ofFour = consolidated();

  // Removing sample 3 also drops the held consolidated graph, and consolidating the remaining
  // three must give the earlier three-sample bytes.
  set.removeNewestSample();
  EXPECT_EQ(set.sampleCount(), 3);
  EXPECT_EQ(set.sample(3), nullptr);
  EXPECT_EQ(set.consolidated(), nullptr) << "the results that included it are gone";
  EXPECT_EQ(consolidated(), ofThree);
  // The same stored image and template go back in, so the four-sample bytes must come back
  // unchanged.
  add(3);
  EXPECT_EQ(consolidated(), ofFour);
}

}  // namespace
}  // namespace ridgel
