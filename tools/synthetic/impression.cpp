// Rendering an impression of a master print.
#include "synthetic/impression.h"

#include <algorithm>
#include <cmath>

#include "synthetic/random.h"

namespace ridgel::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Elastic distortion: number of sine components and their wavelengths, pixels.
constexpr int kDistortionWaves = 3;
constexpr double kDistortionWavelengthMin = 180.0;
constexpr double kDistortionWavelengthMax = 360.0;
// Grey levels: background, valleys and ridges (each with a random spread).
constexpr double kBackgroundGrey = 238.0;
constexpr double kValleyGrey = 205.0;
constexpr double kRidgeGrey = 55.0;
// Soft edge of the contact area, as a share of the outline level.
constexpr double kEdgeSoftness = 0.18;
// Cells of the slowly varying pressure and of the ridge breaks, pixels.
constexpr double kPressureCell = 60.0;
constexpr double kBreakCell = 5.0;

// Smooth 0..1 step of t over [e0, e1].
double smoothStep(double e0, double e1, double t) {
  const double u = std::clamp((t - e0) / (e1 - e0), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

// Bilinear sample of the master ridge pattern; 0 outside.
double sampleRidges(const MasterPrint& m, double x, double y) {
  if (x < 0.0 || y < 0.0 || x > m.width - 1.001 || y > m.height - 1.001) return 0.0;
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  const double fx = x - ix, fy = y - iy;
  const double a = m.ridgeAt(ix, iy), b = m.ridgeAt(ix + 1, iy);
  const double c = m.ridgeAt(ix, iy + 1), d = m.ridgeAt(ix + 1, iy + 1);
  return (a + (b - a) * fx) * (1.0 - fy) + (c + (d - c) * fx) * fy;
}

struct Wave {
  double kx, ky, phase, ax, ay;
};

}  // namespace

Impression makeImpression(const MasterPrint& master, const ImpressionParams& params, std::uint64_t seed) {
  const int w = params.width > 0 ? std::min(params.width, kMaxPrintSide) : master.width;
  const int h = params.height > 0 ? std::min(params.height, kMaxPrintSide) : master.height;
  Random r(seed);

  // Placement: output pixel -> master pixel.
  const double angle = r.uniform(-params.maxRotationDeg, params.maxRotationDeg) * kPi / 180.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  const double tx = r.uniform(-params.maxShift, params.maxShift);
  const double ty = r.uniform(-params.maxShift, params.maxShift);
  const double ocx = w / 2.0, ocy = h / 2.0;
  const double mcx = master.width / 2.0, mcy = master.height / 2.0;
  Wave waves[kDistortionWaves];
  for (Wave& wv : waves) {
    const double dir = r.uniform(0.0, 2.0 * kPi);
    const double k = 2.0 * kPi / r.uniform(kDistortionWavelengthMin, kDistortionWavelengthMax);
    wv = {k * std::cos(dir), k * std::sin(dir), r.uniform(0.0, 2.0 * kPi),
          params.distortion / kDistortionWaves * r.uniform(-1.0, 1.0),
          params.distortion / kDistortionWaves * r.uniform(-1.0, 1.0)};
  }

  // Contact area: the finger outline shrunk by the pressure, around a
  // random centre, and sometimes cut off along one side.
  const FingerShape& s = master.shape;
  FingerShape contact = s;
  contact.rx *= r.uniform(0.78, 1.0);
  contact.ry *= r.uniform(0.75, 1.0);
  contact.cx += r.uniform(-0.08, 0.08) * s.rx;
  contact.cy += r.uniform(-0.1, 0.1) * s.ry;
  double cutNx = 0.0, cutNy = 0.0, cutOffset = 1e9;
  if (r.uniform() < params.partialChance) {
    const double dir = r.uniform(0.0, 2.0 * kPi);
    cutNx = std::cos(dir);
    cutNy = std::sin(dir);
    cutOffset = r.uniform(0.35, 0.7) * std::min(s.rx, s.ry);  // distance of the cut from the centre
  }

  // Rendering: dryness moves the ridge threshold, pressure the contrast.
  const double dryness = r.uniform(-0.25, 0.3);
  const double contrast = r.uniform(0.75, 1.0);
  const double background = kBackgroundGrey + r.uniform(-8.0, 8.0);
  const double valley = kValleyGrey + r.uniform(-15.0, 15.0);
  const double ridge = kRidgeGrey + r.uniform(-20.0, 25.0);
  const ValueNoise pressure(r.next(), w, h, kPressureCell);
  const ValueNoise breaks(r.next(), w, h, kBreakCell);
  const ValueNoise breakStrength(r.next(), w, h, kPressureCell);

  Impression out;
  out.image = tools::GreyImage(w, h);
  out.foreground.assign(static_cast<std::size_t>(w) * h, 0);
  std::vector<float> grey(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = x - ocx - tx, dy = y - ocy - ty;
      double mx = mcx + ca * dx + sa * dy;
      double my = mcy - sa * dx + ca * dy;
      for (const Wave& wv : waves) {
        const double phase = std::sin(wv.kx * mx + wv.ky * my + wv.phase);
        mx += wv.ax * phase;
        my += wv.ay * phase;
      }
      const double level = contact.level(mx, my);
      const double cut = (mx - contact.cx) * cutNx + (my - contact.cy) * cutNy - cutOffset;
      const double inside = (1.0 - smoothStep(1.0 - kEdgeSoftness, 1.0, level)) *
                            (1.0 - smoothStep(-6.0, 0.0, cut));
      const std::size_t p = static_cast<std::size_t>(y) * w + x;
      if (inside <= 0.0) {
        grey[p] = static_cast<float>(background);
        continue;
      }
      out.foreground[p] = inside > 0.5 ? 1 : 0;
      // Where the local threshold rises, ridges thin out and break.
      const double local =
          dryness + 0.2 * pressure.at(x, y) + 0.25 * breaks.at(x, y) * (0.5 + 0.5 * breakStrength.at(x, y));
      const double darkness = smoothStep(-0.45, 0.45, sampleRidges(master, mx, my) - local);
      const double fg = valley - (valley - ridge) * contrast * darkness;
      grey[p] = static_cast<float>(background + (fg - background) * inside);
    }
  }

  // A light blur of the optics, then sensor noise.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0.0, weight = 0.0;
      for (int v = -1; v <= 1; ++v) {
        for (int u = -1; u <= 1; ++u) {
          const int xx = x + u, yy = y + v;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const double k = (u == 0 ? 2.0 : 1.0) * (v == 0 ? 2.0 : 1.0);
          sum += k * grey[static_cast<std::size_t>(yy) * w + xx];
          weight += k;
        }
      }
      const double value = sum / weight + params.noise * r.normal();
      out.image.at(x, y) = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
    }
  }
  return out;
}

}  // namespace ridgel::synth
