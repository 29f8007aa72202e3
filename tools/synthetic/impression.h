// One impression of a synthetic finger as an 8-bit grey image: the master
// pattern moved (rotation, translation), elastically distorted, pressed
// with a random contact area, possibly cut off by the sensor's edge, and
// rendered with dark ridges on light valleys, background and noise.
#pragma once

#include <cstdint>

#include "common/grey_image.h"
#include "synthetic/master_print.h"

namespace ridgel::synth {

struct ImpressionParams {
  int width = 0;                 // output size; 0 takes the master's size
  int height = 0;
  double maxRotationDeg = 12.0;  // rotation uniform in +-this
  double maxShift = 22.0;        // translation uniform in +-this, pixels
  double distortion = 3.0;       // largest elastic displacement, pixels
  double noise = 9.0;            // standard deviation of the grey noise
  double partialChance = 0.3;    // chance that a side of the finger is cut off
};

// The foreground mask, for tests: 1 where the finger touches the sensor.
struct Impression {
  tools::GreyImage image;
  std::vector<std::uint8_t> foreground;
};

// The same master, parameters and seed give the same image.
Impression makeImpression(const MasterPrint& master, const ImpressionParams& params, std::uint64_t seed);

}  // namespace ridgel::synth
