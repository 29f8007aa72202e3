// Builds the DFT wave forms.
#include "nbis/dft_waves.h"

#include <algorithm>
#include <cmath>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

// Caps nwaves at kMaxDftWaves because kDftCoefs has only that many multipliers.
DftWaves init_dftwaves(int nwaves, int wavelen) {
  nwaves = std::min(nwaves, kMaxDftWaves);
  DftWaves result;
  result.nwaves = nwaves;
  result.wavelen = wavelen;
  result.waves.resize(nwaves);
  // Wave w sample j is cos and sin of 2 pi * kDftCoefs[w] * j / wavelen; with wavelen 16 and
  // multiplier 2, sample 4 gives 2 pi * 8 / 16 = pi, so cos is -1.
  const double step = 2.0 * kPi / static_cast<double>(wavelen);
  for (int w = 0; w < nwaves; ++w) {
    const double freq = step * kDftCoefs[w];
    DftWave& wave = result.waves[w];
    wave.cos.resize(wavelen);
    wave.sin.resize(wavelen);
    for (int j = 0; j < wavelen; ++j) {
      const double x = freq * static_cast<double>(j);
      wave.cos[j] = std::cos(x);
      wave.sin[j] = std::sin(x);
    }
  }
  // Built only for the full set: index (j * 4 + w) * 2 holds the cosine and the next slot the
  // sine, so all waves of one sample sit in 8 consecutive doubles.
  if (nwaves == kMaxDftWaves) {
    result.pairs.resize(static_cast<size_t>(wavelen) * 2 * kMaxDftWaves);
    for (int j = 0; j < wavelen; ++j) {
      for (int w = 0; w < nwaves; ++w) {
        result.pairs[(static_cast<size_t>(j) * kMaxDftWaves + w) * 2] = result.waves[w].cos[j];
        result.pairs[(static_cast<size_t>(j) * kMaxDftWaves + w) * 2 + 1] = result.waves[w].sin[j];
      }
    }
  }
  return result;
}

}  // namespace ridgel::nbis
