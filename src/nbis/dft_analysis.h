// DFT analysis of one window: the power of each wave form along each rotated
// direction (dft_dir_powers), their statistics (dft_power_stats), and the two
// tests that choose the window's ridge direction from them
// (primary_dir_test, secondary_fork_test).
#pragma once

#include <vector>

#include "nbis/dft_row_sums.h"
#include "nbis/dft_waves.h"
#include "nbis/lfs_params.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

// Powers of one window: powers[w * ndirs + dir] for wave w along direction
// dir, with scratch space for the row sums. One per running analysis.
struct DftPowers {
  int nwaves = 0;
  int ndirs = 0;
  std::vector<double> powers;
  std::vector<int> rowsums;

  double at(int wave, int dir) const { return powers[wave * ndirs + dir]; }
};

// Statistics of waves 1..nwaves-1 (the lowest wave is left out): for each,
// the largest power over the directions, its direction and that power over
// the mean power; wis ranks them by powmax * pownorm, largest first.
struct DftStats {
  int nstats = 0;
  int wis[kMaxDftWaves] = {};
  double powmaxs[kMaxDftWaves] = {};
  int powmax_dirs[kMaxDftWaves] = {};
  double pownorms[kMaxDftWaves] = {};
};

// Computes the powers of every wave along every grid direction for the
// window whose origin is at offset in pdata. The grids must be square and
// as wide as the waves are long.
void dft_dir_powers(DftPowers* out, const unsigned char* pdata, int offset,
                    const DftWaves& dftwaves, const RotGrids& dftgrids);

// The same powers for window k of the run whose row sums rowsums holds.
void dft_dir_powers(DftPowers* out, const DftRowSums& rowsums, int window,
                    const DftWaves& dftwaves, const RotGrids& dftgrids);

// Derives the statistics of waves 1..nwaves-1 from the powers.
void dft_power_stats(DftStats* stats, const DftPowers& powers);

// The primary test: the first ranked wave whose peak power, normalised power
// and lowest-wave power at the peak direction pass the thresholds gives its
// peak direction. Returns it, or kInvalidDir.
int primary_dir_test(const DftPowers& powers, const DftStats& stats, const LFSPARMS& lfsparms);

// The fork test: with relaxed thresholds, the strongest wave gives its peak
// direction when exactly one of the two directions fork_interval away on
// either side keeps a large share of the peak power. Returns it, or
// kInvalidDir.
int secondary_fork_test(const DftPowers& powers, const DftStats& stats, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
