// The horizontal and vertical feature scans and the processing of each
// candidate they find.
#include "nbis/scan_minutiae.h"

#include "nbis/feature_patterns.h"
#include "nbis/lfs_constants.h"
#include "nbis/minutia_direction.h"
#include "nbis/minutia_list.h"

namespace ridgel::nbis {

namespace {

// One scan's geometry: line s pairs pixels at position t of line s and of
// line s + 1 (rows for the horizontal scan, columns for the vertical one).
struct ScanLines {
  ScanDir dir;
  const unsigned char* bdata;
  int iw;
  int ih;

  int lines() const { return dir == ScanDir::kHorizontal ? ih : iw; }
  int length() const { return dir == ScanDir::kHorizontal ? iw : ih; }
  unsigned char first(int s, int t) const {
    return dir == ScanDir::kHorizontal ? bdata[s * iw + t] : bdata[t * iw + s];
  }
  unsigned char second(int s, int t) const {
    return dir == ScanDir::kHorizontal ? bdata[(s + 1) * iw + t] : bdata[t * iw + s + 1];
  }
};

// Turns the pattern match ending at position t of line s (t2 = where its
// second pair began) into a minutia and offers it to the list. Returns 0,
// kIgnore or a negative code.
int process_scan_minutia(MINUTIAE* minutiae, ScanDir dir, int s, int t, int t2, int feature_id,
                         unsigned char* bdata, int iw, int ih, const PixelMaps& maps,
                         const LFSPARMS& lfsparms) {
  const FeaturePattern& pattern = kFeaturePatterns[feature_id];
  // The minutia sits midway along the second pair's run, on the line of the
  // feature's colour; its edge pixel is the neighbour across the scan.
  const int along = (t + t2) >> 1;
  const int inner = pattern.appearing ? s + 1 : s;
  const int outer = pattern.appearing ? s : s + 1;
  int x, y, ex, ey;
  if (dir == ScanDir::kHorizontal) {
    x = ex = along;
    y = inner;
    ey = outer;
  } else {
    y = ey = along;
    x = inner;
    ex = outer;
  }

  const int dmapval = maps.direction.at(x, y);
  const int fmapval = maps.low_flow.at(x, y);
  const int cmapval = maps.high_curve.at(x, y);
  if (dmapval == kInvalidDir) return kIgnore;

  int idir;
  if (cmapval) {
    MinutiaPlacement placed;
    if (const int ret = adjust_high_curvature_minutia_V2(&placed, x, y, ex, ey, bdata, iw, ih,
                                                         maps.low_flow, minutiae, lfsparms)) {
      return ret;
    }
    x = placed.x;
    y = placed.y;
    ex = placed.ex;
    ey = placed.ey;
    idir = placed.direction;
  } else {
    idir = get_low_curvature_direction(dir, pattern.appearing, dmapval, lfsparms.num_directions);
  }

  // Low flow is judged where the pattern was found, even when the
  // high-curvature adjustment moved the minutia.
  const double reliability = fmapval ? kMediumReliability : kHighReliability;
  MINUTIA* minutia = nullptr;
  if (const int ret = create_minutia(&minutia, x, y, ex, ey, idir, reliability, pattern.type,
                                     pattern.appearing, feature_id)) {
    return ret;
  }
  const int ret = update_minutiae_V2(minutiae, minutia, dir, dmapval, bdata, iw, ih, lfsparms);
  if (ret != 0) free_minutia(minutia);
  return ret;
}

// Walks every line pair, matching the first, second (skipping its repeats)
// and third pattern pairs in turn.
int scan4minutiae(MINUTIAE* minutiae, ScanDir dir, unsigned char* bdata, int iw, int ih,
                  const PixelMaps& maps, const LFSPARMS& lfsparms) {
  const ScanLines scan{dir, bdata, iw, ih};
  const int n = scan.length();
  for (int s = 0; s + 1 < scan.lines(); ++s) {
    int t = 0;
    while (t < n) {
      FeatureSet possible = match_1st_pair(scan.first(s, t), scan.second(s, t));
      if (possible == 0) {
        ++t;
        continue;
      }
      ++t;
      if (t >= n) continue;
      // A failed second pair is tested again as a first pair.
      possible = match_2nd_pair(scan.first(s, t), scan.second(s, t), possible);
      if (possible == 0) continue;
      const int t2 = t;
      const unsigned char old1 = scan.first(s, t);
      const unsigned char old2 = scan.second(s, t);
      do {
        ++t;
      } while (t < n && scan.first(s, t) == old1 && scan.second(s, t) == old2);
      if (t >= n) continue;
      possible = match_3rd_pair(scan.first(s, t), scan.second(s, t), possible);
      if (possible != 0) {
        const int ret = process_scan_minutia(minutiae, dir, s, t, t2, first_feature(possible),
                                             bdata, iw, ih, maps, lfsparms);
        if (ret < 0) return ret;
      }
      // A third pair of two colours may begin the next pattern as its
      // second pair, so the scan resumes on the last repeated second pair.
      // (Read again: processing may have filled a loop here.)
      if (scan.first(s, t) != scan.second(s, t)) --t;
    }
  }
  return 0;
}

}  // namespace

int scan4minutiae_horizontally_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                                  const PixelMaps& maps, const LFSPARMS& lfsparms) {
  return scan4minutiae(minutiae, ScanDir::kHorizontal, bdata, iw, ih, maps, lfsparms);
}

int scan4minutiae_vertically_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                                const PixelMaps& maps, const LFSPARMS& lfsparms) {
  return scan4minutiae(minutiae, ScanDir::kVertical, bdata, iw, ih, maps, lfsparms);
}

}  // namespace ridgel::nbis
