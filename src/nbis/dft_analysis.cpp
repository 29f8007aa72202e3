// DFT powers of a rotated window and the direction tests on them.
#include "nbis/dft_analysis.h"

#include <algorithm>

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

namespace {

// The sums of the usual four waves, kept in registers.
void sum_four_waves(const int* rowsums, int wavelen, const double* const* wave_cos,
                    const double* const* wave_sin, double* cospart, double* sinpart) {
  double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int i = 0; i < wavelen; ++i) {
    const int r = rowsums[i];
    c0 += r * wave_cos[0][i];
    s0 += r * wave_sin[0][i];
    c1 += r * wave_cos[1][i];
    s1 += r * wave_sin[1][i];
    c2 += r * wave_cos[2][i];
    s2 += r * wave_sin[2][i];
    c3 += r * wave_cos[3][i];
    s3 += r * wave_sin[3][i];
  }
  cospart[0] = c0;
  cospart[1] = c1;
  cospart[2] = c2;
  cospart[3] = c3;
  sinpart[0] = s0;
  sinpart[1] = s1;
  sinpart[2] = s2;
  sinpart[3] = s3;
}

// Sets out up for nwaves x ndirs powers.
void size_powers(DftPowers* out, const DftWaves& dftwaves, int ndirs, int size) {
  out->nwaves = std::min(dftwaves.nwaves, kMaxDftWaves);
  out->ndirs = ndirs;
  out->powers.resize(static_cast<size_t>(out->nwaves) * ndirs);
  out->rowsums.resize(size);
}

// Power of each wave along direction dir from that direction's row sums
// (out->rowsums). Every wave's sums run over the rows in NBIS's order; the
// waves are interleaved so their independent sums proceed side by side.
void wave_powers(DftPowers* out, int dir, const DftWaves& dftwaves) {
  const int nwaves = out->nwaves;
  const int ndirs = out->ndirs;
  const int* rowsums = out->rowsums.data();
  const double* wave_cos[kMaxDftWaves] = {};
  const double* wave_sin[kMaxDftWaves] = {};
  for (int w = 0; w < nwaves; ++w) {
    wave_cos[w] = dftwaves.waves[w].cos.data();
    wave_sin[w] = dftwaves.waves[w].sin.data();
  }
  double cospart[kMaxDftWaves] = {};
  double sinpart[kMaxDftWaves] = {};
  if (nwaves == kMaxDftWaves) {
    sum_four_waves(rowsums, dftwaves.wavelen, wave_cos, wave_sin, cospart, sinpart);
  } else {
    for (int i = 0; i < dftwaves.wavelen; ++i) {
      const int rowsum = rowsums[i];
      for (int w = 0; w < nwaves; ++w) {
        cospart[w] += rowsum * wave_cos[w][i];
        sinpart[w] += rowsum * wave_sin[w][i];
      }
    }
  }
  for (int w = 0; w < nwaves; ++w) {
    out->powers[w * ndirs + dir] = cospart[w] * cospart[w] + sinpart[w] * sinpart[w];
  }
}

}  // namespace

void dft_dir_powers(DftPowers* out, const unsigned char* pdata, int offset,
                    const DftWaves& dftwaves, const RotGrids& dftgrids) {
  const int size = dftgrids.grid_w;
  const int ndirs = dftgrids.ngrids;
  size_powers(out, dftwaves, ndirs, size);
  const unsigned char* window = pdata + offset;
  int* rowsums = out->rowsums.data();
  for (int dir = 0; dir < ndirs; ++dir) {
    // Sum the pixels along each rotated row of the window.
    const int* grid = dftgrids.grid(dir);
    for (int iy = 0; iy < size; ++iy, grid += size) {
      int sum = 0;
      for (int ix = 0; ix < size; ++ix) sum += window[grid[ix]];
      rowsums[iy] = sum;
    }
    wave_powers(out, dir, dftwaves);
  }
}

void dft_dir_powers(DftPowers* out, const DftRowSums& rowsums, int window,
                    const DftWaves& dftwaves, const RotGrids& dftgrids) {
  const int size = dftgrids.grid_w;
  const int ndirs = dftgrids.ngrids;
  size_powers(out, dftwaves, ndirs, size);
  for (int dir = 0; dir < ndirs; ++dir) {
    for (int iy = 0; iy < size; ++iy) out->rowsums[iy] = rowsums.sum(dir, iy, window);
    wave_powers(out, dir, dftwaves);
  }
}

void dft_power_stats(DftStats* stats, const DftPowers& powers) {
  const int ndirs = powers.ndirs;
  const int nstats = std::min(powers.nwaves - 1, kMaxDftWaves);
  stats->nstats = nstats;
  double ranks[kMaxDftWaves];
  for (int i = 0; i < nstats; ++i) {
    const double* vector = powers.powers.data() + (i + 1) * ndirs;
    double max_v = vector[0];
    int max_i = 0;
    double powsum = vector[0];
    for (int dir = 1; dir < ndirs; ++dir) {
      powsum += vector[dir];
      if (vector[dir] > max_v) {
        max_v = vector[dir];
        max_i = dir;
      }
    }
    stats->powmaxs[i] = max_v;
    stats->powmax_dirs[i] = max_i;
    // A floor on the sum keeps the mean away from zero.
    const double powmean = std::max(powsum, kMinPowerSum) / static_cast<double>(ndirs);
    stats->pownorms[i] = max_v / powmean;
    stats->wis[i] = i;
    ranks[i] = stats->powmaxs[i] * stats->pownorms[i];
  }
  // Rank by normalised squared power, largest first; equal ranks keep their
  // order (NBIS's bubble sort is stable).
  std::stable_sort(stats->wis, stats->wis + nstats,
                   [&ranks](int a, int b) { return ranks[a] > ranks[b]; });
}

int primary_dir_test(const DftPowers& powers, const DftStats& stats, const LFSPARMS& lfsparms) {
  for (int w = 0; w < stats.nstats; ++w) {
    const int i = stats.wis[w];
    if (stats.powmaxs[i] > lfsparms.powmax_min && stats.pownorms[i] > lfsparms.pownorm_min &&
        powers.at(0, stats.powmax_dirs[i]) <= lfsparms.powmax_max) {
      return stats.powmax_dirs[i];
    }
  }
  return kInvalidDir;
}

int secondary_fork_test(const DftPowers& powers, const DftStats& stats, const LFSPARMS& lfsparms) {
  if (stats.nstats < 1) return kInvalidDir;
  const double fork_pownorm_min = lfsparms.fork_pct_pownorm * lfsparms.pownorm_min;
  const int best = stats.wis[0];
  const int dir = stats.powmax_dirs[best];
  if (!(stats.powmaxs[best] > lfsparms.powmax_min && stats.pownorms[best] >= fork_pownorm_min &&
        powers.at(0, dir) <= lfsparms.powmax_max)) {
    return kInvalidDir;
  }
  const int ndirs = lfsparms.num_directions;
  const int rdir = (dir + lfsparms.fork_interval) % ndirs;
  const int ldir = (dir + ndirs - lfsparms.fork_interval) % ndirs;
  const double fork_pow_thresh = stats.powmaxs[best] * lfsparms.fork_pct_powmax;
  // Statistics skip the lowest wave, so wave index best is wave best + 1.
  const bool left_strong = powers.at(best + 1, ldir) > fork_pow_thresh;
  const bool right_strong = powers.at(best + 1, rdir) > fork_pow_thresh;
  return left_strong != right_strong ? dir : kInvalidDir;
}

}  // namespace ridgel::nbis
