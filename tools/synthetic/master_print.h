// The master ridge pattern of one synthetic finger: an orientation field with
// cores and deltas, a ridge period field, and ridges grown from sparse random
// seeds by iterated oriented Gabor filtering, inside a finger-shaped outline.
#pragma once

#include <cstdint>
#include <vector>

#include "synthetic/orientation_field.h"

namespace ridgel::synth {

struct MasterParams {
  int width = 300;
  int height = 400;
  double ridgePeriod = 9.0;  // pixels from ridge to ridge (about 9 at 500 dpi)
};

// Super-ellipse outline of the finger: level() < 1 inside.
struct FingerShape {
  double cx = 0.0, cy = 0.0, rx = 1.0, ry = 1.0, exponent = 2.5;
  double level(double x, double y) const;
};

struct MasterPrint {
  int width = 0;
  int height = 0;
  double ridgePeriod = 0.0;
  OrientationModel model;
  FingerShape shape;
  std::vector<float> orientation;  // ridge direction, radians 0..pi, per pixel
  std::vector<float> period;       // local ridge period, pixels
  std::vector<float> ridges;       // +1 ridge centre .. -1 valley centre, per pixel

  float ridgeAt(int x, int y) const { return ridges[static_cast<std::size_t>(y) * width + x]; }
};

// Sizes accepted: 64..4096 per side; period 5..20 pixels.
constexpr int kMinPrintSide = 64;
constexpr int kMaxPrintSide = 4096;
constexpr double kMinRidgePeriod = 5.0;
constexpr double kMaxRidgePeriod = 20.0;

// The same seed and parameters give the same print.
MasterPrint makeMasterPrint(const MasterParams& params, std::uint64_t seed);

}  // namespace ridgel::synth
