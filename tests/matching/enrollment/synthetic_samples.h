// Synthetic enrollment samples of one finger: a true set of minutiae inside
// an elliptic finger, and impressions of it turned about the image centre,
// shifted, jittered, with some minutiae missed and some spurious ones added,
// written as format 1 templates. An impression may come with a grey image of
// the finger (stripes inside the ellipse, white around) in its own frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/graph/minutia_graph.h"

namespace ridgel {
namespace enrollment_test {

inline constexpr int kImageWidth = 360;
inline constexpr int kImageHeight = 440;
inline constexpr double kCentreX = kImageWidth / 2.0;
inline constexpr double kCentreY = kImageHeight / 2.0;
inline constexpr double kFingerAxisX = 150.0;
inline constexpr double kFingerAxisY = 200.0;

struct TrueMinutia {
  int x, y, angle, type;
};

struct Pose {
  double degrees;
  int shiftX, shiftY;
};

// Where a true-frame point lands in an impression taken with this pose
// (counter-clockwise on screen about the image centre, then shifted).
inline void toImpression(const Pose& pose, double x, double y, double* ox, double* oy) {
  const double r = pose.degrees * 3.141592653589793 / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  const double u = x - kCentreX, v = y - kCentreY;
  *ox = kCentreX + c * u + s * v + pose.shiftX;
  *oy = kCentreY - s * u + c * v + pose.shiftY;
}

inline void fromImpression(const Pose& pose, double x, double y, double* ox, double* oy) {
  const double r = pose.degrees * 3.141592653589793 / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  const double u = x - pose.shiftX - kCentreX, v = y - pose.shiftY - kCentreY;
  *ox = kCentreX + c * u - s * v;
  *oy = kCentreY + s * u + c * v;
}

inline bool insideFinger(double x, double y, double shrink = 0.0) {
  const double u = (x - kCentreX) / (kFingerAxisX - shrink);
  const double v = (y - kCentreY) / (kFingerAxisY - shrink);
  return u * u + v * v <= 1.0;
}

// count minutiae at least 18 px apart, well inside the finger.
inline std::vector<TrueMinutia> trueFinger(std::mt19937& rng, int count) {
  std::vector<TrueMinutia> out;
  std::uniform_int_distribution<int> px(0, kImageWidth - 1), py(0, kImageHeight - 1);
  while (int(out.size()) < count) {
    const int x = px(rng), y = py(rng);
    if (!insideFinger(x, y, 55.0)) continue;
    bool far = true;
    for (const TrueMinutia& m : out) far &= (m.x - x) * (m.x - x) + (m.y - y) * (m.y - y) >= 18 * 18;
    if (far) out.push_back({x, y, int(rng() % 360), 1 + int(rng() % 2)});
  }
  return out;
}

// The format 1 template of one impression: every tenth-ish minutia missed,
// 2 px and 5 degree jitter, `spurious` extra minutiae inside the finger.
inline std::vector<uint8_t> impressionTemplate(const std::vector<TrueMinutia>& truth,
                                               const Pose& pose, std::mt19937& rng,
                                               int spurious) {
  MinutiaGraphPtr g(newMinutiaGraph(256, 10));
  std::uniform_int_distribution<int> pixel(-2, 2), turn(-5, 5), drop(0, 9);
  auto add = [&](int x, int y, int angle, int type) {
    GraphMinutia m;
    m.x = int16_t(x);
    m.y = int16_t(y);
    m.angle = int16_t(((angle % 360) + 360) % 360);
    m.type = int8_t(type);
    g->minutiae[g->minutiaCount++] = m;
  };
  for (const TrueMinutia& t : truth) {
    if (drop(rng) == 0) continue;
    double x = 0, y = 0;
    toImpression(pose, t.x, t.y, &x, &y);
    const int ix = int(std::lround(x)) + pixel(rng), iy = int(std::lround(y)) + pixel(rng);
    if (ix < 0 || iy < 0 || ix >= kImageWidth || iy >= kImageHeight) continue;
    add(ix, iy, t.angle + int(std::lround(pose.degrees)) + turn(rng), t.type);
  }
  for (int added = 0; added < spurious;) {
    const int x = int(rng() % kImageWidth), y = int(rng() % kImageHeight);
    double tx = 0, ty = 0;
    fromImpression(pose, x, y, &tx, &ty);
    if (!insideFinger(tx, ty, 30.0)) continue;
    add(x, y, int(rng() % 360), 1);
    ++added;
  }
  updateBounds(g.get());
  buildGraphEdges(g.get(), true, true, 8, 4);
  std::vector<uint8_t> bytes;
  writeGraphTemplateV1(&bytes, g.get());
  return bytes;
}

// The grey image of an impression: ridges of period 9 inside the finger.
inline std::vector<uint8_t> impressionImage(const Pose& pose) {
  std::vector<uint8_t> image(size_t(kImageWidth) * kImageHeight, 255);
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      double tx = 0, ty = 0;
      fromImpression(pose, x, y, &tx, &ty);
      if (!insideFinger(tx, ty)) continue;
      const int phase = (int(std::floor(tx + ty / 2)) % 9 + 9) % 9;
      image[size_t(y) * kImageWidth + x] = uint8_t(phase < 4 ? 50 : 200);
    }
  }
  return image;
}

}  // namespace enrollment_test
}  // namespace ridgel
