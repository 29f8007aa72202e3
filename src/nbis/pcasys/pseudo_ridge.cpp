// Pseudo-ridge tracing and the concave-upward test.
#include "nbis/pcasys/pseudo_ridge.h"

#include <cmath>

#include "nbis/pcasys/fatal_report.h"

namespace ridgel::nbis {

namespace {

// The doubled-angle vector's atan in radians, times 90 / pi, gives the orientation itself in
// degrees.
constexpr float kHalfDegreesPerRadian = 28.6479f;  // 90 / pi, as NBIS rounds it
constexpr double kRadiansPerDegree = .0174533;

// Row-major float grid with the array's shape.
struct Grid {
  int rows, cols;
  std::vector<float> v;
  Grid(int r, int c) : rows(r), cols(c), v(static_cast<size_t>(r) * c, 0.0f) {}
  float& at(int i, int j) { return v[static_cast<size_t>(i) * cols + j]; }
  float at(int i, int j) const { return v[static_cast<size_t>(i) * cols + j]; }
};

// One smoothing pass: each vector becomes cwt times itself plus `a` times
// the sum of its 4-neighbours inside the array (summed in NBIS's order).
void smoothOnce(std::vector<float>& values, int h, int w, float cwt, float a) {
  // Reads from a copy, so every cell in one pass is smoothed from the values before the pass.
  const std::vector<float> old = values;
  auto x = [&](int i, int j) { return old[static_cast<size_t>(i) * w + j]; };
  auto set = [&](int i, int j, float neighbours) {
    values[static_cast<size_t>(i) * w + j] = cwt * x(i, j) + a * neighbours;
  };
  // Corners sum 2 neighbours, edges 3 and inner cells 4, all with the same weight a, so border
  // cells lose weight. With the default cwt 0 and a 0.25, an inner cell becomes the mean of its 4
  // neighbours.
  const int w1 = w - 1, w2 = w - 2, h1 = h - 1, h2 = h - 2;
  set(0, 0, x(0, 1) + x(1, 0));
  set(0, w1, x(0, w2) + x(1, w1));
  set(h1, 0, x(h1, 1) + x(h2, 0));
  set(h1, w1, x(h1, w2) + x(h2, w1));
  for (int j = 1; j <= w2; ++j) {
    set(0, j, x(1, j) + x(0, j - 1) + x(0, j + 1));
    set(h1, j, x(h2, j) + x(h1, j - 1) + x(h1, j + 1));
  }
  for (int i = 1; i <= h2; ++i) {
    set(i, 0, x(i, 1) + x(i - 1, 0) + x(i + 1, 0));
    set(i, w1, x(i, w2) + x(i - 1, w1) + x(i + 1, w1));
  }
  for (int i = 1; i <= h2; ++i)
    for (int j = 1; j <= w2; ++j)
      set(i, j, x(i - 1, j) + x(i + 1, j) + x(i, j - 1) + x(i, j + 1));
}

// Orientation in degrees, 0..180, of an (x, y) doubled-angle vector.
float halfAngleDegrees(float x, float y) {
  // Example: (1, 1) gives atan 1 = 0.785 rad, times 28.6479 = 22.5 degrees. When x < 0 the result
  // lands in 45..135, and when x > 0 with y < 0 it lands in 135..180.
  if (x > 0.0f) {
    const double t = kHalfDegreesPerRadian * std::atan(static_cast<double>(y / x));
    return static_cast<float>(y >= 0.0f ? t : t + 180.0);
  }
  if (x == 0.0f) return y > 0.0f ? 45.0f : (y < 0.0f ? 135.0f : 0.0f);
  return static_cast<float>(kHalfDegreesPerRadian * std::atan(static_cast<double>(y / x)) + 90.0);
}

// Whether a lobe (n turns of one sense, ccl = counter-clockwise) with its
// sharpest allowed turn at sharpest is concave upward.
bool lobeIsConup(const float* turn, const float* flow, int n, bool ccl, int sharpest,
                 const PSEUDO_PRS& prs) {
  // Fewer than 3 turns, or no turn qualifying as the sharpest, is not a lobe.
  if (sharpest < 0 || n < 3) return false;
  // The flow at the sharpest turn minus half that turn gives the direction at the middle of the
  // turn.
  float vertex = static_cast<float>(flow[sharpest] - .5 * turn[sharpest]);
  const float sense = ccl ? 1.0f : -1.0f;
  if (ccl) {
    if (vertex < 0.0f) vertex = static_cast<float>(vertex + 360.0);
    // With the default max_tilt 45, a counter-clockwise lobe needs its vertex in 0..45 or 315..360
    // degrees, and a clockwise one in 135..225.
    if (vertex > prs.max_tilt && 360.0 - vertex > prs.max_tilt) return false;
  } else {
    if (vertex > 360.0f) vertex = static_cast<float>(vertex - 360.0);
    if (vertex < 180 - prs.max_tilt || vertex > 180 + prs.max_tilt) return false;
  }
  float before = 0.0f;
  for (int i = 0; i < sharpest; ++i) before += sense * turn[i];
  // The turning on each side of the sharpest turn, taken positive for the lobe's sense, must reach
  // min_side_turn (70 by default); the sharpest turn itself counts on neither side.
  if (before < prs.min_side_turn) return false;
  float after = 0.0f;
  for (int i = sharpest + 1; i < n; ++i) after += sense * turn[i];
  return after >= prs.min_side_turn;
}

// Splits a path into lobes of same-sense turns and tests each.
bool pathHasConup(const float* turn, const float* flow, int n, const PSEUDO_PRS& prs) {
  if (n < 3) return false;
  bool ccl = turn[0] >= 0.0f;
  float sharpness = -1.0f;
  int sharpest = -1, start = 0;
  int i = 1;
  for (; i < n; ++i) {
    const float t = turn[i];
    if ((t >= 0.0f) == ccl) {
      // Only turns whose following direction points the way a lobe bottom
      // of this sense does compete for the sharpest.
      const bool pointsRight = flow[i] < 90.0f || flow[i] > 270.0f;
      const bool pointsLeft = flow[i] > 90.0f && flow[i] < 270.0f;
      const float s = ccl ? t : -t;
      if ((ccl ? pointsRight : pointsLeft) && s > sharpness) {
        sharpness = s;
        sharpest = i;
      }
    } else {
      // A change of sense closes the lobe from start to i - 1; its sharpest index is made relative
      // to the lobe.
      if (lobeIsConup(turn + start, flow + start, i - start, ccl,
                      sharpest < 0 ? -1 : sharpest - start, prs)) {
        return true;
      }
      ccl = !ccl;
      sharpness = -1.0f;
      sharpest = -1;
      start = i;
    }
  }
  return lobeIsConup(turn + start, flow + start, i - start, ccl,
                     sharpest < 0 ? -1 : sharpest - start, prs);
}

// Holds references to the grids, which must outlive it. turn_ and flow_ hold 2 x maxsteps_eachdir
// entries: the forward trace fills the first half from the middle outwards, and the backward trace
// fills the second half.
class Tracer {
 public:
  Tracer(const Grid& dg, const Grid& us, const Grid& vs, const std::vector<uint8_t>& bad,
         const PSEUDO_PRS& prs)
      : dg_(dg), us_(us), vs_(vs), bad_(bad), prs_(prs),
        turn_(2 * static_cast<size_t>(prs.maxsteps_eachdir)),
        flow_(turn_.size()) {}

  bool isBad(int i, int j) const { return bad_[static_cast<size_t>(i) * dg_.cols + j] != 0; }

  // Traces from (i0, j0) both ways and tests the joined path: the first
  // direction's turns reversed (and negated), then the second's.
  bool conupFrom(int i0, int j0) {
    const int ms = prs_.maxsteps_eachdir;
    const int first = trace(i0, j0, false);
    const int second = trace(i0, j0, true);
    // Example: ms 200, first 30, second 50 gives entries 170..249, one contiguous path.
    const int start = ms - first;
    return pathHasConup(turn_.data() + start, flow_.data() + start, first + second, prs_);
  }

 private:
  // Steps along the flow (against it when backward); returns the steps taken.
  int trace(int i0, int j0, bool backward) {
    const int ms = prs_.maxsteps_eachdir;
    float adg = dg_.at(i0, j0);
    // The first step is half a step along the start cell's vector, negated for the backward trace.
    const double half = backward ? -.5 : .5;
    float u = static_cast<float>(half * us_.at(i0, j0));
    float v = static_cast<float>(half * vs_.at(i0, j0));
    bool prevflip = backward;
    float ri = static_cast<float>(i0), rj = static_cast<float>(j0);
    int k = 0;
    for (; k < ms; ++k) {
      ri += v;
      rj += u;
      const int i = static_cast<int>(ri >= 0.0f ? ri + .5 : ri - .5);
      const int j = static_cast<int>(rj >= 0.0f ? rj + .5 : rj - .5);
      if (i < 0 || i >= dg_.rows || j < 0 || j >= dg_.cols || isBad(i, j)) break;
      const float newdg = dg_.at(i, j);
      float aturn = newdg - adg;
      bool flip = prevflip;
      // Orientations repeat every 180 degrees, so a jump over 90 is taken the short way round and
      // the travel direction flips; from 170 to 5 is a turn of +15, not -165.
      if (aturn > 90.0) {
        flip = !prevflip;
        aturn = static_cast<float>(aturn - 180.0);
      } else if (aturn < -90.0) {
        flip = !prevflip;
        aturn = static_cast<float>(aturn + 180.0);
      }
      // A turn sharper than maxturn (40 by default) ends the trace.
      if (std::fabs(static_cast<double>(aturn)) > prs_.maxturn) break;
      if (!backward) {
        // Forward steps are stored reversed and negated, so the path reads from its far forward
        // end back towards the start cell.
        const size_t at = static_cast<size_t>(ms - 1 - k);
        turn_[at] = -aturn;
        flow_[at] = static_cast<float>(prevflip ? adg : adg + 180.0);
      } else {
        const size_t at = static_cast<size_t>(ms + k);
        turn_[at] = aturn;
        flow_[at] = static_cast<float>(flip ? newdg + 180.0 : newdg);
      }
      adg = newdg;
      prevflip = flip;
      // The next step follows the new cell's vector, negated while flipped, so the path keeps
      // going the same way along the ridge.
      u = flip ? -us_.at(i, j) : us_.at(i, j);
      v = flip ? -vs_.at(i, j) : vs_.at(i, j);
    }
    return k;
  }

  const Grid& dg_;
  const Grid& us_;
  const Grid& vs_;
  const std::vector<uint8_t>& bad_;
  const PSEUDO_PRS& prs_;
  std::vector<float> turn_;
  std::vector<float> flow_;
};

}  // namespace

bool pseudo(const std::vector<uint8_t>& foreground, OrientationArray ar2, const PSEUDO_PRS& prs) {
  const int ah = ar2.rows, aw = ar2.cols;
  const int fw = aw + 2, fh = ah + 2;
  // The default start rectangle (rows 11..46, columns 11..50) needs at least 47 x 51 cells; a 512
  // x 480 window gives ar2 58 x 62 and a block map of 60 x 64.
  if (!(0 <= prs.initi_s && prs.initi_s <= prs.initi_e && prs.initi_e <= ah - 1 &&
        0 <= prs.initj_s && prs.initj_s <= prs.initj_e && prs.initj_e <= aw - 1) ||
      prs.maxsteps_eachdir <= 0 || aw < 3 || ah < 3 ||
      foreground.size() != static_cast<size_t>(fw) * fh) {
    fatal_report("pseudo", "start cells outside the orientation array", nullptr);
    return false;
  }
  // The map's 2-block border does not count.
  auto inForeground = [&](int i, int j) {
    // Only block columns fj < 2 or fj >= fw - 2 are cut, which here means cell columns 0 and aw -
    // 1, and likewise rows 0 and ah - 1, never count.
    const int fi = i + 1, fj = j + 1;
    if (fi < 2 || fi >= fh - 2 || fj < 2 || fj >= fw - 2) return false;
    return foreground[static_cast<size_t>(fi) * fw + fj] != 0;
  };
  auto x = [&](int i, int j) -> float& { return ar2.x[static_cast<size_t>(i) * aw + j]; };
  auto y = [&](int i, int j) -> float& { return ar2.y[static_cast<size_t>(i) * aw + j]; };
  for (int i = 0; i < ah; ++i) {
    x(i, 0) = y(i, 0) = x(i, aw - 1) = y(i, aw - 1) = 0.0f;
  }
  for (int j = 0; j < aw; ++j) x(ah - 1, j) = y(ah - 1, j) = 0.0f;
  // Cells outside the foreground, or with squared length below slthresh0, are zeroed before
  // smoothing; slthresh0 is 0 by default, so only the mask acts.
  for (int i = 0; i < ah; ++i)
    for (int j = 0; j < aw; ++j)
      if (!inForeground(i, j) || x(i, j) * x(i, j) + y(i, j) * y(i, j) < prs.slthresh0)
        x(i, j) = y(i, j) = 0.0f;
  // The centre weight plus four neighbour weights sum to 1; x and y are each smoothed nsmooth
  // times (3 by default).
  const float a = static_cast<float>((1.0 - prs.smooth_cwt) / 4.0);
  for (int n = 0; n < prs.nsmooth; ++n) {
    smoothOnce(ar2.x, ah, aw, prs.smooth_cwt, a);
    smoothOnce(ar2.y, ah, aw, prs.smooth_cwt, a);
  }

  Grid dg(ah, aw), us(ah, aw), vs(ah, aw);
  // Every cell starts bad. It becomes traceable only if it is in the foreground with squared
  // length at least slthresh1 (0.04 by default, a length of 0.2).
  std::vector<uint8_t> bad(static_cast<size_t>(ah) * aw, 1);
  for (int i = 0; i < ah; ++i) {
    for (int j = 0; j < aw; ++j) {
      dg.at(i, j) = halfAngleDegrees(x(i, j), y(i, j));
      if (x(i, j) * x(i, j) + y(i, j) * y(i, j) < prs.slthresh1 || !inForeground(i, j)) continue;
      bad[static_cast<size_t>(i) * aw + j] = 0;
      const double radians = dg.at(i, j) * kRadiansPerDegree;
      us.at(i, j) = static_cast<float>(prs.stepsize * std::cos(radians));
      // The row step is minus the sine, so angles between 0 and 180 move towards smaller row
      // indices.
      vs.at(i, j) = static_cast<float>(prs.stepsize * -std::sin(radians));
    }
  }
  Tracer tracer(dg, us, vs, bad, prs);
  // Start cells are tried row by row, and the first concave-upward path ends the search.
  for (int i = prs.initi_s; i <= prs.initi_e; ++i)
    for (int j = prs.initj_s; j <= prs.initj_e; ++j)
      if (!tracer.isBad(i, j) && tracer.conupFrom(i, j)) return true;
  return false;
}

}  // namespace ridgel::nbis
