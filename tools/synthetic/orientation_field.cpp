// The zero-pole orientation model and random placement of cores and deltas.
#include "synthetic/orientation_field.h"

#include <cmath>

#include "synthetic/random.h"

namespace ridgel::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Size of the cells of the slow random turn of the field, pixels.
constexpr double kWobbleCell = 110.0;

PatternClass randomPattern(Random& r) {
  const double u = r.uniform();
  if (u < 0.05) return PatternClass::Arch;
  if (u < 0.15) return PatternClass::TentedArch;
  if (u < 0.45) return PatternClass::LeftLoop;
  if (u < 0.75) return PatternClass::RightLoop;
  return PatternClass::Whorl;
}

}  // namespace

const char* patternClassName(PatternClass c) {
  switch (c) {
    case PatternClass::Arch: return "arch";
    case PatternClass::TentedArch: return "tented arch";
    case PatternClass::LeftLoop: return "left loop";
    case PatternClass::RightLoop: return "right loop";
    case PatternClass::Whorl: return "whorl";
  }
  // Reached only for a value outside the five listed enumerators.
  return "?";
}

// The random draws come in a fixed order for each pattern, so the same seed and arguments give the
// same model. The core is placed mostly above the given centre, since its y offset spans -0.14h to
// +0.02h.
OrientationModel randomOrientationModel(std::uint64_t seed, double cx, double cy, int width, int height) {
  Random r(seed);
  OrientationModel m;
  m.pattern = randomPattern(r);
  const double w = width, h = height;
  const double coreX = cx + r.uniform(-0.06, 0.06) * w;
  const double coreY = cy + r.uniform(-0.14, 0.02) * h;
  switch (m.pattern) {
    case PatternClass::Arch:
      m.archX = coreX;
      m.archY = coreY + 0.05 * h;
      m.archHeight = r.uniform(0.05, 0.12) * h;
      m.archWidth = r.uniform(0.18, 0.28) * w;
      m.archDepth = r.uniform(0.25, 0.4) * h;
      break;
    case PatternClass::TentedArch:
      m.cores.push_back({coreX, coreY});
      m.deltas.push_back({coreX + r.uniform(-0.03, 0.03) * w, coreY + r.uniform(0.14, 0.2) * h});
      break;
    case PatternClass::LeftLoop:
    case PatternClass::RightLoop: {
      // A left loop puts its delta to the right of the core (positive x), and a right loop puts it
      // to the left.
      const double side = m.pattern == PatternClass::LeftLoop ? 1.0 : -1.0;
      m.cores.push_back({coreX, coreY});
      m.deltas.push_back({coreX + side * r.uniform(0.2, 0.32) * w, coreY + r.uniform(0.22, 0.32) * h});
      break;
    }
    case PatternClass::Whorl: {
      // The two cores sit 2 * gap apart vertically and are skewed by ±tilt in x, with one delta on
      // each side below them.
      const double gap = r.uniform(0.02, 0.06) * h;
      const double tilt = r.uniform(-0.04, 0.04) * w;
      m.cores.push_back({coreX - tilt, coreY - gap});
      m.cores.push_back({coreX + tilt, coreY + gap});
      const double dy = coreY + r.uniform(0.22, 0.3) * h;
      m.deltas.push_back({coreX - r.uniform(0.26, 0.34) * w, dy + r.uniform(-0.04, 0.04) * h});
      m.deltas.push_back({coreX + r.uniform(0.26, 0.34) * w, dy + r.uniform(-0.04, 0.04) * h});
      break;
    }
  }
  // Amplitude in radians of the noise added to every angle; the noise seed is drawn last from the
  // same generator.
  m.wobble = r.uniform(0.08, 0.2);
  m.wobbleSeed = r.next();
  return m;
}

std::vector<float> orientationField(const OrientationModel& m, int width, int height) {
  std::vector<float> field(static_cast<std::size_t>(width) * height);
  const ValueNoise wobble(m.wobbleSeed, width, height, kWobbleCell);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double theta = 0.0;
      if (m.pattern == PatternClass::Arch) {
        // Ridges y = y0 - A(y) exp(-((x - archX) / archWidth)^2): their slope.
        const double u = (x - m.archX) / m.archWidth;
        const double v = (y - m.archY) / m.archDepth;
        // The bulge shrinks with distance from archY on the scale archDepth, so ridges far above
        // or below it run almost flat.
        const double a = m.archHeight * std::exp(-v * v);
        const double slope = a * 2.0 * u / m.archWidth * std::exp(-u * u);
        theta = std::atan(slope);
      } else {
        // Zero-pole model in coordinates with y up; its angle is mirrored
        // back to image coordinates (y down).
        double sum = 0.0;
        // Each core adds its angle and each delta subtracts its angle; the halving then turns the
        // ridge direction by pi around a single core.
        for (const SingularPoint& c : m.cores) sum += std::atan2(-(y - c.y), x - c.x);
        for (const SingularPoint& d : m.deltas) sum -= std::atan2(-(y - d.y), x - d.x);
        theta = -0.5 * sum;
      }
      theta += m.wobble * wobble.at(x, y);
      // fmod keeps the sign, so a negative angle is moved up by pi; for example -0.3 becomes about
      // 2.84.
      theta = std::fmod(theta, kPi);
      if (theta < 0) theta += kPi;
      field[static_cast<std::size_t>(y) * width + x] = static_cast<float>(theta);
    }
  }
  return field;
}

}  // namespace ridgel::synth
