// The synthetic fingerprint generator: determinism, ridge period, distinct
// impressions, a dark ridged finger on a light background, and the set
// writer's files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/grey_image.h"
#include "common/sample_files.h"
#include "synthetic/impression.h"
#include "synthetic/master_print.h"
#include "synthetic/synthetic_set.h"
#include "support/temp_folder.h"

namespace ridgel::synth {
namespace {

// A 240 x 320 master keeps each test quick; the set writer test below expects these sides back
// from the image file it writes.
MasterParams smallPrint(double period = 9.0) {
  MasterParams p;
  p.width = 240;
  p.height = 320;
  p.ridgePeriod = period;
  return p;
}

// The mean ridge period of the master pattern: sign changes counted along
// the normal to the ridges at points well inside the finger and away from
// cores and deltas.
double measuredPeriod(const MasterPrint& m) {
  // Bilinear interpolation between the four pixels around (x, y). For example, at (10.25, 4.5) the
  // x weights are 0.75 and 0.25 and the y weights are 0.5 each. It reads ix + 1 and iy + 1, which
  // is why the bounds check below keeps an extra pixel of margin.
  auto ridgeAt = [&m](double x, double y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const double fx = x - ix, fy = y - iy;
    return (m.ridgeAt(ix, iy) * (1 - fx) + m.ridgeAt(ix + 1, iy) * fx) * (1 - fy) +
           (m.ridgeAt(ix, iy + 1) * (1 - fx) + m.ridgeAt(ix + 1, iy + 1) * fx) * fy;
  };
  // The normal line runs three periods each side and is sampled every 0.25 pixel. For a period of
  // 9, that is 54 pixels and 216 steps.
  const double span = 3.0 * m.ridgePeriod;  // each side of the point
  double length = 0.0;
  int changes = 0;
  for (int y = 0; y < m.height; y += 7) {
    for (int x = 0; x < m.width; x += 7) {
      // Points whose shape level is above 0.45 are skipped, so only points well inside the finger
      // are counted.
      if (m.shape.level(x, y) > 0.45) continue;
      bool nearSingular = false;
      for (const auto* list : {&m.model.cores, &m.model.deltas}) {
        // Any core or delta closer than three periods excludes the point.
        for (const SingularPoint& p : *list) nearSingular |= std::hypot(x - p.x, y - p.y) < 3.0 * m.ridgePeriod;
      }
      if (nearSingular) continue;
      const double theta = m.orientation[static_cast<std::size_t>(y) * m.width + x];
      // (-sin, cos) is perpendicular to the ridge direction (cos, sin), so the line crosses the
      // ridges.
      const double nx = -std::sin(theta), ny = std::cos(theta);
      // The line's extent in x and y, plus one pixel for the interpolation's far neighbours. A
      // point whose line would leave the image is skipped.
      const double ex = std::fabs(span * nx) + 1.0, ey = std::fabs(span * ny) + 1.0;
      if (x < ex || y < ey || x + ex > m.width - 1 || y + ey > m.height - 1) continue;
      double previous = ridgeAt(x - span * nx, y - span * ny);
      for (double t = -span + 0.25; t <= span; t += 0.25) {
        const double v = ridgeAt(x + t * nx, y + t * ny);
        if ((v > 0) != (previous > 0)) ++changes;
        previous = v;
      }
      length += 2.0 * span;
    }
  }
  // A ridge and its valley give two sign changes, so the period is the length divided by half the
  // changes. For example, 54 pixels with 12 changes gives 9. With no changes it returns 0, which
  // fails the tolerance check.
  return changes > 0 ? 2.0 * length / changes : 0.0;
}

TEST(Synthetic, SameSeedSameImagesOtherSeedOtherImages) {
  const MasterPrint a = makeMasterPrint(smallPrint(), 42);
  const MasterPrint b = makeMasterPrint(smallPrint(), 42);
  const MasterPrint c = makeMasterPrint(smallPrint(), 43);
  EXPECT_EQ(a.ridges, b.ridges);
  EXPECT_NE(a.ridges, c.ridges);
  const ImpressionParams ip;
  EXPECT_EQ(makeImpression(a, ip, 7).image.pixels, makeImpression(b, ip, 7).image.pixels);
  EXPECT_NE(makeImpression(a, ip, 7).image.pixels, makeImpression(a, ip, 8).image.pixels);
}

TEST(Synthetic, RidgePeriodIsTheRequestedOne) {
  for (double period : {7.0, 9.0, 12.0}) {
    for (std::uint64_t seed : {1u, 2u}) {
      const MasterPrint m = makeMasterPrint(smallPrint(period), seed);
      // The tolerance is 10 percent: for a period of 12, the measurement must fall between 10.8
      // and 13.2.
      EXPECT_NEAR(period, measuredPeriod(m), 0.1 * period) << "period " << period << " seed " << seed;
    }
  }
}

TEST(Synthetic, ImpressionsOfOneFingerDiffer) {
  const MasterPrint m = makeMasterPrint(smallPrint(), 5);
  const ImpressionParams ip;
  const Impression a = makeImpression(m, ip, 100), b = makeImpression(m, ip, 101);
  double diff = 0.0;
  // The uint8 pixels are promoted to int before subtracting, so the difference can go negative
  // before abs. The test requires a mean difference above 10 grey levels per pixel.
  for (std::size_t i = 0; i < a.image.pixels.size(); ++i) diff += std::abs(a.image.pixels[i] - b.image.pixels[i]);
  EXPECT_GT(diff / a.image.pixels.size(), 10.0);
}

TEST(Synthetic, DarkRidgedFingerOnLightBackground) {
  const ImpressionParams ip;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    const MasterPrint m = makeMasterPrint(smallPrint(), seed);
    const Impression imp = makeImpression(m, ip, seed * 31);
    double fgSum = 0, fgSq = 0, bgSum = 0;
    int fg = 0, bg = 0, dark = 0;
    for (std::size_t i = 0; i < imp.image.pixels.size(); ++i) {
      const double v = imp.image.pixels[i];
      if (imp.foreground[i]) {
        fgSum += v, fgSq += v * v, ++fg;
        if (v < 110) ++dark;
      } else {
        bgSum += v, ++bg;
      }
    }
    // The foreground must cover more than a quarter of the image. The background must be
    // non-empty, since its mean divides by bg.
    ASSERT_GT(fg, static_cast<int>(imp.image.pixels.size() / 4)) << "seed " << seed;
    ASSERT_GT(bg, 0);
    const double fgMean = fgSum / fg, bgMean = bgSum / bg;
    // Variance computed as the mean of squares minus the squared mean.
    const double fgStd = std::sqrt(fgSq / fg - fgMean * fgMean);
    EXPECT_GT(bgMean, 215.0) << "seed " << seed;
    EXPECT_LT(fgMean, bgMean - 40.0) << "seed " << seed;
    EXPECT_GT(fgStd, 35.0) << "seed " << seed;         // ridges against valleys
    EXPECT_GT(dark, fg / 5) << "seed " << seed;        // a good share of ridge pixels
  }
}

// With 2 fingers of 3 impressions, there are 6 files. Finger numbers start at 101, so the listing
// runs from 101_1 to 102_3.
TEST(Synthetic, SetWriterNamesFilesTheFvcWay) {
  const test::TempFolder folder;
  const std::string& dir = folder.path();
  SetParams p;
  p.fingers = 2;
  p.impressions = 3;
  p.master = smallPrint();
  std::string error;
  ASSERT_TRUE(writeSyntheticSet(p, dir, &error)) << error;
  std::vector<tools::SampleFile> files;
  ASSERT_TRUE(tools::listSampleFiles(dir, {"pgm"}, &files, &error)) << error;
  ASSERT_EQ(6u, files.size());
  EXPECT_EQ("101_1", files.front().stem);
  EXPECT_EQ("102_3", files.back().stem);
  tools::GreyImage img;
  ASSERT_TRUE(tools::loadImageFile(files.back().path, &img, &error)) << error;
  EXPECT_EQ(240, img.width);
  EXPECT_EQ(320, img.height);
}

}  // namespace
}  // namespace ridgel::synth
