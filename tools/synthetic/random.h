// A small seeded random source (splitmix64) and a smooth value-noise field,
// both fully determined by their seeds on every platform.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ridgel::synth {

// Mixes a seed with further numbers into a new, well spread seed.
constexpr std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
  std::uint64_t z = seed ^ (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform integer in [0, n).
  int below(int n) { return static_cast<int>(uniform() * n); }
  // Standard normal (Box-Muller).
  double normal() {
    const double u1 = 1.0 - uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  std::uint64_t state_;
};

// Smooth noise in about [-1, 1]: random values on a grid of `cell` pixels,
// interpolated with a smoothstep.
class ValueNoise {
 public:
  ValueNoise(std::uint64_t seed, int width, int height, double cell)
      : cell_(cell), cols_(static_cast<int>(width / cell) + 3), rows_(static_cast<int>(height / cell) + 3) {
    Random r(seed);
    values_.resize(static_cast<std::size_t>(cols_) * rows_);
    for (float& v : values_) v = static_cast<float>(r.uniform(-1.0, 1.0));
  }

  double at(double x, double y) const {
    double gx = x / cell_ + 1.0, gy = y / cell_ + 1.0;
    gx = std::fmin(std::fmax(gx, 0.0), cols_ - 1.001);
    gy = std::fmin(std::fmax(gy, 0.0), rows_ - 1.001);
    const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
    const double fx = smooth(gx - ix), fy = smooth(gy - iy);
    const double a = v(ix, iy), b = v(ix + 1, iy), c = v(ix, iy + 1), d = v(ix + 1, iy + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  }

 private:
  static double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
  double v(int x, int y) const { return values_[static_cast<std::size_t>(y) * cols_ + x]; }

  double cell_;
  int cols_, rows_;
  std::vector<float> values_;
};

}  // namespace ridgel::synth
