// Growing the master ridge pattern by iterated oriented Gabor filtering.
#include "synthetic/master_print.h"

#include <algorithm>
#include <cmath>

#include "synthetic/random.h"

namespace ridgel::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Orientation steps of the filter bank over 0..pi.
constexpr int kOrientationBins = 36;
// Period step of the filter bank, pixels.
constexpr double kPeriodStep = 0.5;
// Relative spread of the ridge period over the finger and its noise cell.
constexpr double kPeriodSpread = 0.07;
constexpr double kPeriodCell = 90.0;
// Filter envelope: widths along and across the ridges, in periods, and the
// kernel radius in periods.
constexpr double kSigmaAlong = 0.62;
constexpr double kSigmaAcross = 0.42;
constexpr double kKernelRadius = 0.7;
// Growth: seeds per period^2 of area, iterations, and the gain before clipping.
constexpr double kSeedDensity = 1.0 / 5.0;
constexpr int kGrowthIterations = 10;
constexpr float kGrowthGain = 2.2f;
// Ridges are grown a little beyond the outline, which impressions may reach.
constexpr double kGrowthLevel = 1.35;

// Kernel rows are padded with zero taps to a multiple of this many floats,
// so that the filter loop runs over independent lanes the compiler vectorises.
constexpr int kRowLanes = 8;
constexpr int kMaxRowStride = 32;

struct FilterBank {
  int radius = 0;
  int side = 0;
  int rowStride = 0;  // side rounded up to kRowLanes
  double periodMin = 0.0;
  int periodBins = 0;
  std::vector<float> taps;  // kernel (periodBin * kOrientationBins + orientationBin): side rows of rowStride

  const float* kernel(int index) const { return taps.data() + static_cast<std::size_t>(index) * side * rowStride; }
  int index(double theta, double period) const {
    int o = static_cast<int>(std::lround(theta / kPi * kOrientationBins)) % kOrientationBins;
    if (o < 0) o += kOrientationBins;
    int p = static_cast<int>(std::lround((period - periodMin) / kPeriodStep));
    p = std::clamp(p, 0, periodBins - 1);
    return p * kOrientationBins + o;
  }
};

// One filter response: side rows of Stride taps (zero padded) against the
// window whose top-left is src, rows pw floats apart.
template <int Stride>
float filterAt(const float* k, const float* src, int side, int pw) {
  float lanes[Stride];
  for (int u = 0; u < Stride; ++u) lanes[u] = k[u] * src[u];
  for (int v = 1; v < side; ++v) {
    const float* row = src + static_cast<std::size_t>(v) * pw;
    const float* kr = k + v * Stride;
    for (int u = 0; u < Stride; ++u) lanes[u] += kr[u] * row[u];
  }
  float sum = 0.0f;
  for (int u = 0; u < Stride; ++u) sum += lanes[u];
  return sum;
}

FilterBank makeFilterBank(double periodMin, double periodMax) {
  FilterBank bank;
  bank.periodMin = periodMin;
  bank.periodBins = static_cast<int>(std::ceil((periodMax - periodMin) / kPeriodStep)) + 1;
  bank.radius = std::min(static_cast<int>(std::ceil(kKernelRadius * periodMax)), (kMaxRowStride - 1) / 2);
  bank.side = 2 * bank.radius + 1;
  bank.rowStride = (bank.side + kRowLanes - 1) / kRowLanes * kRowLanes;
  const int n = bank.side * bank.side;
  bank.taps.assign(static_cast<std::size_t>(bank.periodBins) * kOrientationBins * bank.side * bank.rowStride, 0.0f);
  std::vector<double> env(n), wave(n);
  for (int pb = 0; pb < bank.periodBins; ++pb) {
    const double period = periodMin + pb * kPeriodStep;
    const double sa = kSigmaAlong * period, sc = kSigmaAcross * period;
    for (int ob = 0; ob < kOrientationBins; ++ob) {
      const double theta = ob * kPi / kOrientationBins;
      const double c = std::cos(theta), s = std::sin(theta);
      double envSum = 0.0, waveSum = 0.0;
      for (int v = -bank.radius, i = 0; v <= bank.radius; ++v) {
        for (int u = -bank.radius; u <= bank.radius; ++u, ++i) {
          const double along = u * c + v * s;
          const double across = -u * s + v * c;
          env[i] = std::exp(-0.5 * (along * along / (sa * sa) + across * across / (sc * sc)));
          wave[i] = std::cos(2.0 * kPi * across / period);
          envSum += env[i];
          waveSum += env[i] * wave[i];
        }
      }
      // No response to a flat area; unit response to a clean ridge pattern.
      const double dc = waveSum / envSum;
      double gain = 0.0;
      for (int i = 0; i < n; ++i) gain += env[i] * (wave[i] - dc) * wave[i];
      float* k = bank.taps.data() + static_cast<std::size_t>(pb * kOrientationBins + ob) * bank.side * bank.rowStride;
      for (int i = 0; i < n; ++i) {
        k[(i / bank.side) * bank.rowStride + i % bank.side] = static_cast<float>(env[i] * (wave[i] - dc) / gain);
      }
    }
  }
  return bank;
}

}  // namespace

double FingerShape::level(double x, double y) const {
  return std::pow(std::fabs(x - cx) / rx, exponent) + std::pow(std::fabs(y - cy) / ry, exponent);
}

MasterPrint makeMasterPrint(const MasterParams& params, std::uint64_t seed) {
  MasterPrint m;
  m.width = std::clamp(params.width, kMinPrintSide, kMaxPrintSide);
  m.height = std::clamp(params.height, kMinPrintSide, kMaxPrintSide);
  m.ridgePeriod = std::clamp(params.ridgePeriod, kMinRidgePeriod, kMaxRidgePeriod);
  const int w = m.width, h = m.height;
  Random r(mixSeed(seed, 1));

  m.shape.cx = w * r.uniform(0.48, 0.52);
  m.shape.cy = h * r.uniform(0.5, 0.56);
  m.shape.rx = w * r.uniform(0.36, 0.42);
  m.shape.ry = h * r.uniform(0.46, 0.52);
  m.shape.exponent = r.uniform(2.1, 2.8);
  m.model = randomOrientationModel(mixSeed(seed, 2), m.shape.cx, m.shape.cy, w, h);
  m.orientation = orientationField(m.model, w, h);

  const ValueNoise periodNoise(mixSeed(seed, 3), w, h, kPeriodCell);
  m.period.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      m.period[static_cast<std::size_t>(y) * w + x] =
          static_cast<float>(m.ridgePeriod * (1.0 + kPeriodSpread * periodNoise.at(x, y)));
    }
  }
  const FilterBank bank = makeFilterBank(m.ridgePeriod * (1.0 - kPeriodSpread), m.ridgePeriod * (1.0 + kPeriodSpread));

  // The pixels that grow ridges and the filter each one uses.
  std::vector<int> active;
  std::vector<int> filterIndex;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (m.shape.level(x, y) >= kGrowthLevel) continue;
      const std::size_t p = static_cast<std::size_t>(y) * w + x;
      active.push_back(static_cast<int>(p));
      filterIndex.push_back(bank.index(m.orientation[p], m.period[p]));
    }
  }

  // Padded buffers, so that the filters never leave them.
  const int pad = bank.radius;
  const int pw = w + 2 * pad + (bank.rowStride - bank.side);
  std::vector<float> cur(static_cast<std::size_t>(pw) * (h + 2 * pad), 0.0f);
  std::vector<float> next(cur.size(), 0.0f);
  const std::size_t seeds =
      static_cast<std::size_t>(active.size() * kSeedDensity / (m.ridgePeriod * m.ridgePeriod)) + 1;
  for (std::size_t i = 0; i < seeds && !active.empty(); ++i) {
    const int p = active[static_cast<std::size_t>(r.below(static_cast<int>(active.size())))];
    cur[static_cast<std::size_t>(p / w + pad) * pw + (p % w + pad)] = r.uniform() < 0.5 ? -1.0f : 1.0f;
  }

  const int side = bank.side, stride = bank.rowStride;
  for (int it = 0; it < kGrowthIterations; ++it) {
    for (std::size_t a = 0; a < active.size(); ++a) {
      const int p = active[a];
      const int x = p % w, y = p / w;
      const float* k = bank.kernel(filterIndex[a]);
      const float* src = cur.data() + static_cast<std::size_t>(y) * pw + x;  // top-left of the window
      float sum = 0.0f;
      switch (stride) {
        case 8: sum = filterAt<8>(k, src, side, pw); break;
        case 16: sum = filterAt<16>(k, src, side, pw); break;
        case 24: sum = filterAt<24>(k, src, side, pw); break;
        default: sum = filterAt<kMaxRowStride>(k, src, side, pw); break;
      }
      next[static_cast<std::size_t>(y + pad) * pw + (x + pad)] = std::clamp(kGrowthGain * sum, -1.0f, 1.0f);
    }
    cur.swap(next);
  }

  m.ridges.assign(static_cast<std::size_t>(w) * h, 0.0f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      m.ridges[static_cast<std::size_t>(y) * w + x] = cur[static_cast<std::size_t>(y + pad) * pw + (x + pad)];
    }
  }
  return m;
}

}  // namespace ridgel::synth
