// DFT powers of a rotated window and the direction tests on them.
#include "nbis/dft_analysis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

namespace {

// The cosine and sine sums of the usual four waves over the row sums at
// rowsums[i * step], from the waves' interleaved samples: one lane per sum,
// each taken over the rows in order, as a plain loop would.
template <typename Sum>
void sum_four_waves(const Sum* rowsums, std::ptrdiff_t step, int wavelen, const double* pairs,
                    double* cospart, double* sinpart) {
#if defined(__SSE2__)
  __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
  __m128d acc2 = _mm_setzero_pd(), acc3 = _mm_setzero_pd();
  for (int i = 0; i < wavelen; ++i, pairs += 2 * kMaxDftWaves) {
    const __m128d r = _mm_set1_pd(static_cast<double>(rowsums[i * step]));
    acc0 = _mm_add_pd(acc0, _mm_mul_pd(r, _mm_loadu_pd(pairs)));
    acc1 = _mm_add_pd(acc1, _mm_mul_pd(r, _mm_loadu_pd(pairs + 2)));
    acc2 = _mm_add_pd(acc2, _mm_mul_pd(r, _mm_loadu_pd(pairs + 4)));
    acc3 = _mm_add_pd(acc3, _mm_mul_pd(r, _mm_loadu_pd(pairs + 6)));
  }
  double lanes[2 * kMaxDftWaves];
  _mm_storeu_pd(lanes, acc0);
  _mm_storeu_pd(lanes + 2, acc1);
  _mm_storeu_pd(lanes + 4, acc2);
  _mm_storeu_pd(lanes + 6, acc3);
  for (int w = 0; w < kMaxDftWaves; ++w) {
    cospart[w] = lanes[2 * w];
    sinpart[w] = lanes[2 * w + 1];
  }
#else
  double c[kMaxDftWaves] = {};
  double sn[kMaxDftWaves] = {};
  for (int i = 0; i < wavelen; ++i, pairs += 2 * kMaxDftWaves) {
    const double r = static_cast<double>(rowsums[i * step]);
    for (int w = 0; w < kMaxDftWaves; ++w) {
      c[w] += r * pairs[2 * w];
      sn[w] += r * pairs[2 * w + 1];
    }
  }
  for (int w = 0; w < kMaxDftWaves; ++w) {
    cospart[w] = c[w];
    sinpart[w] = sn[w];
  }
#endif
}

#if defined(__SSE2__)
// sum_four_waves for two directions at once (rows a and b), so that the two
// sets of sums advance side by side; each lane's additions stay in order.
void sum_four_waves_two_dirs(const uint16_t* a, const uint16_t* b, std::ptrdiff_t step,
                             int wavelen, const double* pairs, double* parts_a,
                             double* parts_b) {
  __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd();
  __m128d a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();
  __m128d b0 = _mm_setzero_pd(), b1 = _mm_setzero_pd();
  __m128d b2 = _mm_setzero_pd(), b3 = _mm_setzero_pd();
  for (int i = 0; i < wavelen; ++i, pairs += 2 * kMaxDftWaves) {
    const __m128d ra = _mm_set1_pd(static_cast<double>(a[i * step]));
    const __m128d rb = _mm_set1_pd(static_cast<double>(b[i * step]));
    const __m128d w0 = _mm_loadu_pd(pairs);
    const __m128d w1 = _mm_loadu_pd(pairs + 2);
    const __m128d w2 = _mm_loadu_pd(pairs + 4);
    const __m128d w3 = _mm_loadu_pd(pairs + 6);
    a0 = _mm_add_pd(a0, _mm_mul_pd(ra, w0));
    b0 = _mm_add_pd(b0, _mm_mul_pd(rb, w0));
    a1 = _mm_add_pd(a1, _mm_mul_pd(ra, w1));
    b1 = _mm_add_pd(b1, _mm_mul_pd(rb, w1));
    a2 = _mm_add_pd(a2, _mm_mul_pd(ra, w2));
    b2 = _mm_add_pd(b2, _mm_mul_pd(rb, w2));
    a3 = _mm_add_pd(a3, _mm_mul_pd(ra, w3));
    b3 = _mm_add_pd(b3, _mm_mul_pd(rb, w3));
  }
  _mm_storeu_pd(parts_a, a0);
  _mm_storeu_pd(parts_a + 2, a1);
  _mm_storeu_pd(parts_a + 4, a2);
  _mm_storeu_pd(parts_a + 6, a3);
  _mm_storeu_pd(parts_b, b0);
  _mm_storeu_pd(parts_b + 2, b1);
  _mm_storeu_pd(parts_b + 4, b2);
  _mm_storeu_pd(parts_b + 6, b3);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define RIDGEL_DFT_AVX 1
// sum_four_waves for four directions at once on 256-bit vectors, where the
// processor has them: each direction's (cos, sin) sums of waves 0-1 and
// 2-3 in one vector each, every lane's additions in order. (AVX alone has
// no fused multiply-add, so products are rounded before they are added, as
// in the scalar code.)
__attribute__((target("avx"))) void sum_four_waves_four_dirs(
    const uint16_t* d0, const uint16_t* d1, const uint16_t* d2, const uint16_t* d3,
    std::ptrdiff_t step, int wavelen, const double* pairs, double* parts) {
  __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
  __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
  __m256d c0 = _mm256_setzero_pd(), c1 = _mm256_setzero_pd();
  __m256d e0 = _mm256_setzero_pd(), e1 = _mm256_setzero_pd();
  for (int i = 0; i < wavelen; ++i, pairs += 2 * kMaxDftWaves) {
    const __m256d w01 = _mm256_loadu_pd(pairs);
    const __m256d w23 = _mm256_loadu_pd(pairs + 4);
    const std::ptrdiff_t at = i * step;
    const __m256d ra = _mm256_set1_pd(static_cast<double>(d0[at]));
    const __m256d rb = _mm256_set1_pd(static_cast<double>(d1[at]));
    const __m256d rc = _mm256_set1_pd(static_cast<double>(d2[at]));
    const __m256d re = _mm256_set1_pd(static_cast<double>(d3[at]));
    a0 = _mm256_add_pd(a0, _mm256_mul_pd(ra, w01));
    a1 = _mm256_add_pd(a1, _mm256_mul_pd(ra, w23));
    b0 = _mm256_add_pd(b0, _mm256_mul_pd(rb, w01));
    b1 = _mm256_add_pd(b1, _mm256_mul_pd(rb, w23));
    c0 = _mm256_add_pd(c0, _mm256_mul_pd(rc, w01));
    c1 = _mm256_add_pd(c1, _mm256_mul_pd(rc, w23));
    e0 = _mm256_add_pd(e0, _mm256_mul_pd(re, w01));
    e1 = _mm256_add_pd(e1, _mm256_mul_pd(re, w23));
  }
  _mm256_storeu_pd(parts, a0);
  _mm256_storeu_pd(parts + 4, a1);
  _mm256_storeu_pd(parts + 8, b0);
  _mm256_storeu_pd(parts + 12, b1);
  _mm256_storeu_pd(parts + 16, c0);
  _mm256_storeu_pd(parts + 20, c1);
  _mm256_storeu_pd(parts + 24, e0);
  _mm256_storeu_pd(parts + 28, e1);
}

bool cpu_has_avx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
#endif

// Powers of the four waves from their (cos, sin) part pairs.
void store_four_powers(DftPowers* out, int dir, const double* parts) {
  for (int w = 0; w < kMaxDftWaves; ++w) {
    out->powers[w * out->ndirs + dir] =
        parts[2 * w] * parts[2 * w] + parts[2 * w + 1] * parts[2 * w + 1];
  }
}
#endif

// Sets out up for nwaves x ndirs powers.
void size_powers(DftPowers* out, const DftWaves& dftwaves, int ndirs, int size) {
  out->nwaves = std::min(dftwaves.nwaves, kMaxDftWaves);
  out->ndirs = ndirs;
  out->powers.resize(static_cast<size_t>(out->nwaves) * ndirs);
  out->rowsums.resize(size);
}

// Power of each wave along direction dir from that direction's row sums
// (rowsums[i * step] for row i). Every wave's sums run over the rows in
// NBIS's order.
template <typename Sum>
void wave_powers(DftPowers* out, int dir, const Sum* rowsums, std::ptrdiff_t step,
                 const DftWaves& dftwaves) {
  const int nwaves = out->nwaves;
  const int ndirs = out->ndirs;
  double cospart[kMaxDftWaves] = {};
  double sinpart[kMaxDftWaves] = {};
  if (nwaves == kMaxDftWaves &&
      dftwaves.pairs.size() == static_cast<size_t>(dftwaves.wavelen) * 2 * kMaxDftWaves) {
    sum_four_waves(rowsums, step, dftwaves.wavelen, dftwaves.pairs.data(), cospart, sinpart);
  } else {
    for (int i = 0; i < dftwaves.wavelen; ++i) {
      const double rowsum = static_cast<double>(rowsums[i * step]);
      for (int w = 0; w < nwaves; ++w) {
        cospart[w] += rowsum * dftwaves.waves[w].cos[i];
        sinpart[w] += rowsum * dftwaves.waves[w].sin[i];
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
    wave_powers(out, dir, rowsums, 1, dftwaves);
  }
}

void dft_dir_powers(DftPowers* out, const DftRowSums& rowsums, int window,
                    const DftWaves& dftwaves, const RotGrids& dftgrids) {
  size_powers(out, dftwaves, dftgrids.ngrids, dftgrids.grid_w);
  int dir = 0;
#if defined(__SSE2__)
  if (out->nwaves == kMaxDftWaves &&
      dftwaves.pairs.size() == static_cast<size_t>(dftwaves.wavelen) * 2 * kMaxDftWaves) {
#if defined(RIDGEL_DFT_AVX)
    if (cpu_has_avx()) {
      for (; dir + 3 < dftgrids.ngrids; dir += 4) {
        double parts[4 * 2 * kMaxDftWaves];
        sum_four_waves_four_dirs(rowsums.rows(dir, window), rowsums.rows(dir + 1, window),
                                 rowsums.rows(dir + 2, window), rowsums.rows(dir + 3, window),
                                 rowsums.row_step(), dftwaves.wavelen, dftwaves.pairs.data(),
                                 parts);
        for (int d = 0; d < 4; ++d) store_four_powers(out, dir + d, parts + d * 2 * kMaxDftWaves);
      }
    }
#endif
    for (; dir + 1 < dftgrids.ngrids; dir += 2) {
      double parts_a[2 * kMaxDftWaves];
      double parts_b[2 * kMaxDftWaves];
      sum_four_waves_two_dirs(rowsums.rows(dir, window), rowsums.rows(dir + 1, window),
                              rowsums.row_step(), dftwaves.wavelen, dftwaves.pairs.data(),
                              parts_a, parts_b);
      store_four_powers(out, dir, parts_a);
      store_four_powers(out, dir + 1, parts_b);
    }
  }
#endif
  for (; dir < dftgrids.ngrids; ++dir) {
    wave_powers(out, dir, rowsums.rows(dir, window), rowsums.row_step(), dftwaves);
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
