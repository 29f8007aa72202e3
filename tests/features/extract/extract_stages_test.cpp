// The extractor's own stages on hand-made detections: quality score,
// direction conversion, minutia import and the border and mask filters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "features/extract/border_filter.h"
#include "features/extract/detection_fixtures.h"
#include "features/extract/minutia_import.h"
#include "features/extract/quality_score.h"
#include "features/template/rd_template.h"

namespace ridgel::test {
namespace {

// ---- Quality score ---------------------------------------------------------

struct QualityCase {
  const char* name;
  std::vector<int> map;
  std::vector<double> reliabilities;
  int expected;
};

TEST(QualityScore, FormulaOverMapAndReliabilities) {
  const QualityCase cases[] = {
      {"all best, all reliable: 130 limited", {4, 4, 4, 4}, {0.6, 0.9}, 100},
      {"no usable block", {0, 0, 0, 0}, {0.99, 0.99}, 0},
      {"no minutiae", {4, 4, 4, 4}, {}, 0},
      // 2 of 5 usable blocks best = 40; 1 of 4 minutiae reliable = 7.5
      {"truncated sum", {4, 4, 1, 2, 3, 0}, {0.6, 0.59999, 0.2, 0.0}, 47},
      {"reliability just below 0.6 does not count", {4, 1}, {0.5999999}, 50},
      {"only reliable minutiae", {1, 1}, {0.7, 0.8, 0.6}, 30},
  };
  for (const QualityCase& c : cases) {
    PlainDetection plain;
    plain.qualityMap = c.map;
    plain.mapWidth = static_cast<int>(c.map.size());
    plain.mapHeight = 1;
    for (double r : c.reliabilities) plain.minutiae.push_back({10, 10, 0, r, 1});
    const NbisDetection d = toDetection(plain);
    EXPECT_EQ(c.expected, computeQualityScore(d.qualityMap, d.mapWidth, d.mapHeight, d.minutiae))
        << c.name;
  }
  EXPECT_EQ(0, computeQualityScore(nullptr, 3, 3, nullptr));
}

// ---- Direction conversion and record ---------------------------------------

TEST(MinutiaImport, NbisDirectionToTemplateAngle) {
  struct Case {
    int direction;
    int numDirections;
    int angle;
  } const cases[] = {
      {0, 32, 270}, {16, 32, 180}, {48, 32, 0},   {32, 32, 90},  {8, 32, 225},
      {1, 32, 265},  // trunc(95.625) = 95
      {63, 32, 276}, {0, 16, 270}, {8, 16, 180}, {24, 16, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.angle, nbisDirectionToDegrees(c.direction, c.numDirections))
        << c.direction << " of " << c.numDirections;
  }
}

TEST(MinutiaImport, RecordCarriesPositionTypeAndAngleOnly) {
  nbis::MINUTIA ending{};
  ending.x = 17;
  ending.y = 230;
  ending.direction = 16;
  ending.type = nbis::kRidgeEnding;
  const Minutia a = toTemplateMinutia(ending, 32);
  EXPECT_EQ(17, a.x);
  EXPECT_EQ(230, a.y);
  EXPECT_EQ(kMinutiaEnding, a.type);
  EXPECT_EQ(180, a.angle);
  EXPECT_EQ(0, a.curveIndex);
  EXPECT_EQ(0, a.curvePoint);
  EXPECT_EQ(0, a.recordQuality);
  nbis::MINUTIA fork = ending;
  fork.type = nbis::kBifurcation;
  EXPECT_EQ(kMinutiaBifurcation, toTemplateMinutia(fork, 32).type);
}

// ---- Import passes -----------------------------------------------------------

// n minutiae on a grid 10 pixels apart; reliability(i) gives each one's.
template <typename Reliability>
PlainDetection gridDetection(int n, Reliability reliability) {
  PlainDetection plain;
  for (int i = 0; i < n; ++i) {
    plain.minutiae.push_back({20 + (i % 20) * 10, 20 + (i / 20) * 10, 0, reliability(i), 1});
  }
  return plain;
}

int indexOf(const RdTemplate& t, const PlainMinutia& m) {
  for (int i = 0; i < t.minutiaCount; ++i) {
    if (t.minutiae[i].x == m.x && t.minutiae[i].y == m.y) return i;
  }
  return -1;
}

TEST(MinutiaImport, ReliablePassThenFillToTarget) {
  // 50 minutiae: the first 20 reliable (0.40..0.59), the rest 0.01..0.30.
  const PlainDetection plain =
      gridDetection(50, [](int i) { return i < 20 ? 0.4 + 0.01 * i : 0.01 * (i - 19); });
  RdTemplate t(100, 1000);
  const NbisDetection d = toDetection(plain);
  EXPECT_EQ(30, importMinutiae(t, d.minutiae, 0.4, 30, 32));
  // First the 20 reliable ones, most reliable first; then the 10 most
  // reliable of the rest.
  std::vector<double> stored;
  for (int i = 0; i < t.minutiaCount; ++i) {
    for (const PlainMinutia& m : plain.minutiae) {
      if (m.x == t.minutiae[i].x && m.y == t.minutiae[i].y) stored.push_back(m.reliability);
    }
  }
  ASSERT_EQ(30u, stored.size());
  for (int i = 0; i < 20; ++i) EXPECT_GE(stored[i], 0.4) << i;
  for (int i = 1; i < 30; ++i) EXPECT_LE(stored[i], stored[i - 1]) << i;
  EXPECT_DOUBLE_EQ(0.01 * 30, stored[20]);
  EXPECT_DOUBLE_EQ(0.01 * 21, stored[29]);
}

TEST(MinutiaImport, CapacityStopsBothPasses) {
  const PlainDetection plain = gridDetection(150, [](int i) { return 0.5 + i * 0.001; });
  RdTemplate t(100, 1000);
  const NbisDetection d = toDetection(plain);
  EXPECT_EQ(100, importMinutiae(t, d.minutiae, 0.4, 30, 32));
  // The 100 most reliable are the last 100 of the list.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(-1, indexOf(t, plain.minutiae[i])) << i;
  for (int i = 50; i < 150; ++i) EXPECT_EQ(149 - i, indexOf(t, plain.minutiae[i])) << i;

  // Without a reliability threshold the reliable pass takes up to capacity.
  RdTemplate all(100, 1000);
  EXPECT_EQ(100, importMinutiae(all, d.minutiae, 0.0, 30, 32));
}

TEST(MinutiaImport, NearDuplicatesAreSkippedButCountAsSteps) {
  PlainDetection plain;
  plain.minutiae = {
      {100, 100, 0, 0.9, 1},
      {103, 97, 0, 0.8, 1},   // within 3 of the first: skipped
      {104, 100, 0, 0.7, 1},  // 4 away: stored
      {200, 200, 0, 0.1, 1},  // fill pass
      {300, 300, 0, 0.1, 1},  // equal reliability: list order decides
  };
  RdTemplate t(100, 1000);
  const NbisDetection d = toDetection(plain);
  EXPECT_EQ(3, importMinutiae(t, d.minutiae, 0.4, 3, 32));
  EXPECT_EQ(0, indexOf(t, plain.minutiae[0]));
  EXPECT_EQ(-1, indexOf(t, plain.minutiae[1]));
  EXPECT_EQ(1, indexOf(t, plain.minutiae[2]));
  EXPECT_EQ(2, indexOf(t, plain.minutiae[3]));
  EXPECT_EQ(-1, indexOf(t, plain.minutiae[4]));
}

TEST(MinutiaImport, EqualReliabilitiesKeepListOrder) {
  PlainDetection plain;
  for (int i = 0; i < 40; ++i) plain.minutiae.push_back({10 + 10 * i, 50, 0, 0.5, 1});
  RdTemplate t(100, 1000);
  const NbisDetection d = toDetection(plain);
  ASSERT_EQ(40, importMinutiae(t, d.minutiae, 0.4, 30, 32));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(10 + 10 * i, t.minutiae[i].x);
  // The detector's list itself is left in its order.
  EXPECT_EQ(10, d.minutiae->list[0]->x);
}

TEST(MinutiaImport, EmptyListImportsNothing) {
  RdTemplate t(100, 1000);
  const NbisDetection d = toDetection(PlainDetection{});
  EXPECT_EQ(0, importMinutiae(t, d.minutiae, 0.4, 30, 32));
  EXPECT_EQ(0, importMinutiae(t, nullptr, 0.4, 30, 32));
}

// ---- Border filter -------------------------------------------------------------

constexpr int kSide = 100;

// A white 100 x 100 image with the black rectangle [x0, x1] x [y0, y1].
std::vector<uint8_t> imageWithBlack(int x0, int x1, int y0, int y1) {
  std::vector<uint8_t> img(kSide * kSide, 255);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) img[y * kSide + x] = 0;
  }
  return img;
}

std::unique_ptr<RdTemplate> templateWith(std::initializer_list<Minutia> minutiae) {
  auto t = std::make_unique<RdTemplate>(100, 1000);
  for (const Minutia& m : minutiae) t->adicionaMinucia(m, 0);
  return t;
}

Minutia at(int x, int y, int angle) {
  Minutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

TEST(BorderFilter, SyntheticStripe) {
  // A vertical ridge stripe over columns 40..60, white elsewhere.
  const std::vector<uint8_t> stripe = imageWithBlack(40, 60, 0, kSide - 1);
  struct Case {
    const char* name;
    Minutia m;
    bool stays;
  } const cases[] = {
      {"inside the stripe: ridge pixels on all four axes", at(50, 50, 0), true},
      {"right of the stripe facing away: exposed, fans find white", at(70, 50, 0), false},
      {"right of the stripe facing it: both fans reach the stripe", at(70, 50, 180), true},
      {"x = 2 is exposed; fans at 10 px reach white", at(2, 50, 180), false},
      {"left of the stripe facing it", at(30, 50, 0), true},
  };
  for (const Case& c : cases) {
    auto t = templateWith({c.m});
    EXPECT_EQ(c.stays ? 0 : 1, removeBorderMinutiae(*t, stripe.data(), kSide, kSide)) << c.name;
  }
}

TEST(BorderFilter, ExposedMinutiaNeedsBothFansClosed) {
  // Black block below-left of (70, 50): only the fan at 135..177 degrees
  // (rays ending at y 51..57) reaches it; the axis lines through (70, 50)
  // stay white, so the minutia is exposed and goes.
  const std::vector<uint8_t> below = imageWithBlack(55, 65, 51, 60);
  auto t = templateWith({at(70, 50, 180)});
  EXPECT_EQ(1, removeBorderMinutiae(*t, below.data(), kSide, kSide));

  // Grown over both sides of the row, both fans close: it stays.
  const std::vector<uint8_t> both = imageWithBlack(55, 65, 40, 60);
  auto u = templateWith({at(70, 50, 180)});
  EXPECT_EQ(0, removeBorderMinutiae(*u, both.data(), kSide, kSide));

  // An all-black print keeps a minutia at the very edge: exposed, fans closed.
  const std::vector<uint8_t> black(kSide * kSide, 0);
  auto edge = templateWith({at(2, 2, 45), at(97, 97, 200)});
  EXPECT_EQ(0, removeBorderMinutiae(*edge, black.data(), kSide, kSide));
}

TEST(BorderFilter, ConsecutiveRemovalsReexamineTheIndex) {
  const std::vector<uint8_t> white(kSide * kSide, 255);
  auto t = templateWith({at(10, 10, 0), at(20, 20, 0), at(30, 30, 0)});
  t->geraSegmentosPadrao();
  EXPECT_EQ(3, removeBorderMinutiae(*t, white.data(), kSide, kSide));
  EXPECT_EQ(0, t->minutiaCount);
  EXPECT_EQ(0, t->segmentCount);
}

TEST(MaskFilter, MissingMaskCountsAsForeground) {
  auto t = templateWith({at(10, 10, 0), at(20, 20, 0)});
  EXPECT_EQ(2, removeMinutiaeOutsideMask(*t, nullptr, kSide, kSide));
  std::vector<uint8_t> mask(kSide * kSide, 255);
  mask[10 * kSide + 10] = 0;
  EXPECT_EQ(1, removeMinutiaeOutsideMask(*t, mask.data(), kSide, kSide));
  EXPECT_EQ(20, t->minutiae[0].x);
}

}  // namespace
}  // namespace ridgel::test
