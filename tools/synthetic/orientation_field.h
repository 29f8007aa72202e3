// Ridge orientation of a synthetic finger: the zero-pole model, in which
// cores and deltas are the poles and zeros of the field, for loops, whorls
// and tented arches, and a smooth bump for plain arches.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel::synth {

enum class PatternClass { Arch, TentedArch, LeftLoop, RightLoop, Whorl };

const char* patternClassName(PatternClass c);

struct SingularPoint {
  double x = 0.0;
  double y = 0.0;
};

struct OrientationModel {
  PatternClass pattern = PatternClass::Arch;
  std::vector<SingularPoint> cores;
  std::vector<SingularPoint> deltas;
  // Plain arch: ridges bulge up by archHeight around (archX, archY).
  double archX = 0.0, archY = 0.0, archHeight = 0.0, archWidth = 1.0, archDepth = 1.0;
  // Slow random turn of the field, radians.
  double wobble = 0.0;
  std::uint64_t wobbleSeed = 0;
};

// A random pattern with singular points placed inside a width x height
// finger centred at (cx, cy).
OrientationModel randomOrientationModel(std::uint64_t seed, double cx, double cy, int width, int height);

// The orientation field sampled at every pixel: ridge direction in radians,
// 0..pi, with image y pointing down.
std::vector<float> orientationField(const OrientationModel& model, int width, int height);

}  // namespace ridgel::synth
