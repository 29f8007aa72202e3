// Canvas segmentation: threshold trials and the window.
#include "nbis/pcasys/segmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/foreground_cleaning.h"

namespace ridgel::nbis {

namespace {

// Minimum of each 8 x 8 block of the canvas (partial blocks at the right
// and bottom are left out).
std::vector<uint8_t> blockMinima(const uint8_t* canvas, int cw, int bw, int bh) {
  // Entries start at 255. With bw = cw / 8, a 516-wide canvas gives 64 blocks per row and its last
  // 4 columns are never read.
  std::vector<uint8_t> minima(static_cast<size_t>(bw) * bh, 255);
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      uint8_t m = 255;
      for (int i = 0; i < kSegmentBlock; ++i) {
        const uint8_t* row = canvas + static_cast<size_t>(by * kSegmentBlock + i) * cw +
                             bx * kSegmentBlock;
        for (int j = 0; j < kSegmentBlock; ++j) m = std::min(m, row[j]);
      }
      minima[static_cast<size_t>(by) * bw + bx] = m;
    }
  }
  return minima;
}

// A block is foreground when its minimum is at or below the threshold. Transitions count each
// differing right and lower neighbour pair, so each edge counts once.
ThresholdTrial trial(const std::vector<uint8_t>& minima, int bw, int bh, int threshold,
                     const SGMNT_PRS& prs) {
  ThresholdTrial t;
  t.threshold = threshold;
  auto fg = [&](int y, int x) { return minima[static_cast<size_t>(y) * bw + x] <= threshold; };
  for (int y = 0; y < bh; ++y) {
    for (int x = 0; x < bw; ++x) {
      if (fg(y, x)) ++t.foregroundBlocks;
      if (x + 1 < bw && fg(y, x) != fg(y, x + 1)) ++t.transitions;
      if (y + 1 < bh && fg(y, x) != fg(y + 1, x)) ++t.transitions;
    }
  }
  t.inRange = t.foregroundBlocks >= prs.min_fg && t.foregroundBlocks <= prs.max_fg;
  return t;
}

// The 512 x 480 window centred at the placement and turned by its angle
// (nearest pixel, truncating; 255 off the canvas), and the 64 x 60 block
// map under it. Positions step by the rotation's cosine and sine from the
// window's corner, as NBIS accumulates them.
void snipWindow(const uint8_t* canvas, int cw, int ch, const BlockMap& map,
                SegmentationResult* out) {
  const WindowPlacement& p = out->placement;
  const double c = std::cos(static_cast<double>(p.radians));
  const double s = std::sin(static_cast<double>(p.radians));
  out->image.resize(static_cast<size_t>(kSegmentWidth) * kSegmentHeight);
  const int hw = kSegmentWidth / 2, hh = kSegmentHeight / 2;
  // Starts at the window's top-left corner, turned about the centre; the +.5 makes the truncation
  // below round to nearest for non-negative positions. At angle 0, pixel (x, y) reads canvas (xc -
  // 256 + x, yc - 240 + y).
  double xs = -hw * c - hh * s + p.xc + .5, ys = hw * s - hh * c + p.yc + .5;
  for (int y = 0; y < kSegmentHeight; ++y, xs += s, ys += c) {
    double xf = xs, yf = ys;
    for (int x = 0; x < kSegmentWidth; ++x, xf += c, yf -= s) {
      const int ix = static_cast<int>(xf), iy = static_cast<int>(yf);
      // Positions in (-1, 0) truncate to 0, so they still read the first row or column.
      const bool inside = xf > -1.0 && ix < cw && yf > -1.0 && iy < ch;
      out->image[static_cast<size_t>(y) * kSegmentWidth + x] =
          inside ? canvas[static_cast<size_t>(iy) * cw + ix] : 255;
    }
  }
  const int fw = kSegmentWidth / kSegmentBlock, fh = kSegmentHeight / kSegmentBlock;
  out->foreground.assign(static_cast<size_t>(fw) * fh, 0);
  if (!out->cleaned) return;  // no usable foreground: an empty map
  const int bhw = fw / 2, bhh = fh / 2;
  // The block map is walked the same way at block scale, starting from the window centre divided
  // by the block size.
  xs = -bhw * c - bhh * s + p.xc / kSegmentBlock + .5;
  ys = bhw * s - bhh * c + p.yc / kSegmentBlock + .5;
  for (int y = 0; y < fh; ++y, xs += s, ys += c) {
    double xf = xs, yf = ys;
    for (int x = 0; x < fw; ++x, xf += c, yf -= s) {
      const int ix = static_cast<int>(xf), iy = static_cast<int>(yf);
      if (xf > -1.0 && ix < map.w && yf > -1.0 && iy < map.h && map.at(ix, iy)) {
        out->foreground[static_cast<size_t>(y) * fw + x] = 1;
      }
    }
  }
}

}  // namespace

int sgmnt(const uint8_t* canvas, int cw, int ch, const SGMNT_PRS& prs, SegmentationResult* out) {
  *out = SegmentationResult{};
  // The canvas must hold the whole window and stay within the set's size limits.
  if (canvas == nullptr || cw < kSegmentWidth || ch < kSegmentHeight || cw > prs.origras_wmax ||
      ch > prs.origras_hmax) {
    return kSegmentBadCanvas;
  }
  out->blockWidth = cw / kSegmentBlock;
  out->blockHeight = ch / kSegmentBlock;
  const auto minima = blockMinima(canvas, cw, out->blockWidth, out->blockHeight);
  // minpix is the darkest and maxpix the brightest pixel, both over the whole blocks only.
  out->minpix = *std::min_element(minima.begin(), minima.end());
  out->maxpix = 0;  // over the whole blocks only
  for (int y = 0; y < out->blockHeight * kSegmentBlock; ++y) {
    const uint8_t* row = canvas + static_cast<size_t>(y) * cw;
    out->maxpix = std::max<int>(out->maxpix, *std::max_element(row, row + out->blockWidth * kSegmentBlock));
  }

  // Tries fac_n thresholds at fac_min, fac_min + fac_del and so on, 0.75 to 0.95 by default.
  // Example: minpix 20, maxpix 220 gives 20 + 0.75 x 200 + 0.5 = 170.5, truncated to 170.
  float factor = prs.fac_min;
  for (int i = 0; i < prs.fac_n; ++i) {
    const float scaled = factor * static_cast<float>(out->maxpix - out->minpix);
    const int threshold = static_cast<int>(static_cast<float>(out->minpix) + scaled + 0.5);
    out->trials.push_back(trial(minima, out->blockWidth, out->blockHeight, threshold, prs));
    const ThresholdTrial& t = out->trials.back();
    // Among in-range trials the one with the fewest transitions wins, and the strict comparison
    // keeps the earlier trial on a tie. If no trial is in range, chosen stays -1.
    if (t.inRange && (out->chosen < 0 ||
                      t.transitions < out->trials[static_cast<size_t>(out->chosen)].transitions)) {
      out->chosen = i;
    }
    factor += prs.fac_del;
  }
  // The chosen trial's map, cleaned; no usable foreground leaves the centre.
  BlockMap map;
  map.w = out->blockWidth;
  map.h = out->blockHeight;
  map.on.assign(static_cast<size_t>(map.w) * map.h, 0);
  out->placement.xc = cw / 2;
  out->placement.yc = ch / 2;
  out->placement.radians = 0.0f;
  out->placement.code = -1;
  if (out->chosen >= 0) {
    const int threshold = out->trials[static_cast<size_t>(out->chosen)].threshold;
    for (size_t k = 0; k < minima.size(); ++k) map.on[k] = minima[k] <= threshold ? 1 : 0;
    // When cleaning fails, the window is still cut at the centre, but cleaned stays false, so its
    // foreground map is all zero.
    if (cleanForeground(&map, prs, &out->xCentroid, &out->yCentroid)) {
      out->cleaned = true;
      out->placement = placeWindow(map, out->xCentroid, out->yCentroid, prs,
                                   kSegmentWidth / kSegmentBlock, kSegmentHeight / kSegmentBlock);
    }
  }
  // Stores the map after any cleaning; it is all zero when no trial was chosen.
  out->blockMap = map.on;
  snipWindow(canvas, cw, ch, map, out);
  return kSegmentOk;
}

// Replaces a canvas of at least 512 x 480 with its segmented window, rows flipped, and sets w and
// h to the window size. A null or smaller image is left unchanged, and 0 is returned.
int segmentOnly(uint8_t* image, int* w, int* h) {
  if (image == nullptr || *w < kSegmentWidth || *h < kSegmentHeight) return 0;
  SegmentationResult seg;
  const int ret = sgmnt(image, *w, *h, pcasys_default_parms("").sgmnt, &seg);
  // Segmenter errors, such as a canvas beyond the default size limits, pass through unchanged.
  if (ret != kSegmentOk) return ret;
  std::memcpy(image, seg.image.data(), seg.image.size());
  flipRows(image, kSegmentWidth, kSegmentHeight);
  *w = kSegmentWidth;
  *h = kSegmentHeight;
  return 0;
}

}  // namespace ridgel::nbis
