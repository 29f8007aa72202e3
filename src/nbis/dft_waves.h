// The DFT wave forms applied to the row sums of a rotated window
// (init_dftwaves with NBIS's coefficients).
#pragma once

#include <vector>

namespace ridgel::nbis {

// NBIS's DFT frequency multipliers (dft_coefs): 1 to 4 periods per window.
inline constexpr double kDftCoefs[] = {1.0, 2.0, 3.0, 4.0};
inline constexpr int kMaxDftWaves = 4;

struct DftWave {
  std::vector<double> cos;  // wavelen samples
  std::vector<double> sin;
};

struct DftWaves {
  int nwaves = 0;
  int wavelen = 0;
  std::vector<DftWave> waves;
  // With kMaxDftWaves waves: sample by sample, each wave's cosine and sine
  // (wavelen x kMaxDftWaves pairs); else empty.
  std::vector<double> pairs;
};

// Builds nwaves (at most kMaxDftWaves) waves of wavelen samples each, wave i
// holding kDftCoefs[i] periods.
DftWaves init_dftwaves(int nwaves, int wavelen);

}  // namespace ridgel::nbis
