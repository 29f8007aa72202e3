// Canvas segmentation: threshold trials and the window.
#include "nbis/pcasys/segmentation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "nbis/pcasys/canvas.h"

namespace ridgel::nbis {

namespace {

// Minimum of each 8 x 8 block of the canvas (partial blocks at the right
// and bottom are left out).
std::vector<uint8_t> blockMinima(const uint8_t* canvas, int cw, int bw, int bh) {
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

// The 512 x 480 window centred on the canvas, unrotated.
void centreWindow(const uint8_t* canvas, int cw, int ch, std::vector<uint8_t>* image) {
  const int left = cw / 2 - kSegmentWidth / 2;
  const int top = ch / 2 - kSegmentHeight / 2;
  image->resize(static_cast<size_t>(kSegmentWidth) * kSegmentHeight);
  for (int r = 0; r < kSegmentHeight; ++r) {
    std::memcpy(image->data() + static_cast<size_t>(r) * kSegmentWidth,
                canvas + static_cast<size_t>(top + r) * cw + left, kSegmentWidth);
  }
}

}  // namespace

int sgmnt(const uint8_t* canvas, int cw, int ch, const SGMNT_PRS& prs, SegmentationResult* out) {
  *out = SegmentationResult{};
  if (canvas == nullptr || cw < kSegmentWidth || ch < kSegmentHeight || cw > prs.origras_wmax ||
      ch > prs.origras_hmax) {
    return kSegmentBadCanvas;
  }
  out->blockWidth = cw / kSegmentBlock;
  out->blockHeight = ch / kSegmentBlock;
  const auto minima = blockMinima(canvas, cw, out->blockWidth, out->blockHeight);
  out->minpix = *std::min_element(minima.begin(), minima.end());
  out->maxpix = *std::max_element(canvas, canvas + static_cast<size_t>(cw) * ch);

  float factor = prs.fac_min;
  for (int i = 0; i < prs.fac_n; ++i) {
    const float scaled = factor * static_cast<float>(out->maxpix - out->minpix);
    const int threshold = static_cast<int>(static_cast<float>(out->minpix) + scaled + 0.5);
    out->trials.push_back(trial(minima, out->blockWidth, out->blockHeight, threshold, prs));
    const ThresholdTrial& t = out->trials.back();
    if (t.inRange && (out->chosen < 0 ||
                      t.transitions < out->trials[static_cast<size_t>(out->chosen)].transitions)) {
      out->chosen = i;
    }
    factor += prs.fac_del;
  }
  if (out->chosen >= 0) return kSegmentRotationMissing;
  centreWindow(canvas, cw, ch, &out->image);
  out->foreground.assign(static_cast<size_t>(kSegmentWidth / kSegmentBlock) *
                             (kSegmentHeight / kSegmentBlock),
                         0);
  return kSegmentOk;
}

int segmentOnly(uint8_t* image, int* w, int* h) {
  if (image == nullptr || *w < kSegmentWidth || *h < kSegmentHeight) return 0;
  SegmentationResult seg;
  const int ret = sgmnt(image, *w, *h, pcasys_default_parms("").sgmnt, &seg);
  if (ret != kSegmentOk) return ret;
  std::memcpy(image, seg.image.data(), seg.image.size());
  flipRows(image, kSegmentWidth, kSegmentHeight);
  *w = kSegmentWidth;
  *h = kSegmentHeight;
  return 0;
}

}  // namespace ridgel::nbis
