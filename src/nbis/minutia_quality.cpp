// Quality map and minutia reliability.
#include "nbis/minutia_quality.h"

#include <cmath>

#include "nbis/lfs_constants.h"
#include "nbis/pixel_blocks.h"
#include "nbis/report.h"

namespace ridgel::nbis {

namespace {

// Blocks this far away are looked at (NEIGHBOR_DELTA).
constexpr int kNeighborDelta = 2;

// Radius of the grey-level neighbourhood: 11 pixels at 19.69 pixels/mm.
constexpr double kRadiusMm = 11.0 / 19.69;

// Grey levels of a well-defined neighbourhood: this spread or more, this
// mean.
constexpr int kIdealStdev = 64;
// An 8-bit mid-grey; the mean's score falls off linearly on either side of it.
constexpr int kIdealMean = 127;

// A block with low contrast or a negative (invalid) direction has no usable ridge flow.
bool unusable(const int* direction_map, const int* low_contrast_map, int i) {
  return low_contrast_map[i] || direction_map[i] < 0;
}

}  // namespace

// Quality 0 marks unusable blocks, 1 blocks within two of the map edge, and 1..4 inner blocks,
// from a base of 4 (or 3 when low-flow or high-curvature) lowered by the worst neighbour in the 5
// x 5 area around it.
void gen_quality_map(std::vector<int>* quality_map, const int* direction_map,
                     const int* low_contrast_map, const int* low_flow_map,
                     const int* high_curve_map, int mw, int mh) {
  quality_map->assign(static_cast<size_t>(mw) * static_cast<size_t>(mh), 0);
  for (int y = 0; y < mh; ++y) {
    for (int x = 0; x < mw; ++x) {
      const int pos = y * mw + x;
      if (unusable(direction_map, low_contrast_map, pos)) continue;  // 0
      int quality = (low_flow_map[pos] || high_curve_map[pos]) ? 3 : 4;
      if (y < kNeighborDelta || y > mh - 1 - kNeighborDelta || x < kNeighborDelta ||
          x > mw - 1 - kNeighborDelta) {
        quality = 1;
      } else {
        // -2 for an unusable block nearby, -1 for a low-flow or
        // high-curvature one.
        int offset = 0;
        // The break leaves only the current row, but -2 sticks: later rows can only set -2 again,
        // and the -1 update keeps any smaller offset.
        for (int cy = y - kNeighborDelta; cy <= y + kNeighborDelta; ++cy) {
          for (int cx = x - kNeighborDelta; cx <= x + kNeighborDelta; ++cx) {
            const int pos2 = cy * mw + cx;
            if (unusable(direction_map, low_contrast_map, pos2)) {
              offset = -2;
              break;
            }
            if (low_flow_map[pos2] || high_curve_map[pos2]) offset = offset < -1 ? offset : -1;
          }
        }
        // Example: a clean block (4) with a low-flow neighbour gets 3; a low-flow block (3) next
        // to an unusable one gets 1.
        quality += offset;
      }
      (*quality_map)[static_cast<size_t>(pos)] = quality;
    }
  }
}

double grayscale_reliability(int x, int y, const unsigned char* idata, int iw, int ih,
                             int radius_pix) {
  double mean = 0.0;
  double stdev = 0.0;
  // A window that would cross the image edge is skipped, leaving mean and stdev 0, which makes the
  // result 0.
  if (x >= radius_pix && x <= iw - radius_pix - 1 && y >= radius_pix &&
      y <= ih - radius_pix - 1) {
    // The (2 * radius_pix + 1)-square window around the point is counted into a histogram, from
    // which both sums are taken.
    int histogram[256] = {};
    for (int row = y - radius_pix; row <= y + radius_pix; ++row) {
      const unsigned char* line = idata + static_cast<size_t>(row) * iw;
      for (int col = x - radius_pix; col <= x + radius_pix; ++col) ++histogram[line[col]];
    }
    int n = 0, sum_x = 0, sum_xx = 0;
    for (int v = 0; v < 256; ++v) {
      if (histogram[v] == 0) continue;
      sum_x += v * histogram[v];
      sum_xx += v * v * histogram[v];
      n += histogram[v];
    }
    mean = sum_x / static_cast<double>(n);
    // The variance is the mean of squares minus the squared mean.
    stdev = std::sqrt(sum_xx / static_cast<double>(n) - mean * mean);
  }
  // Example: stdev 32 gives spread 0.5; mean 100 gives centre 1 - 27/127, about 0.79; the lesser,
  // 0.5, is returned.
  const double spread = stdev > kIdealStdev ? 1.0 : stdev / static_cast<double>(kIdealStdev);
  const double centre = 1.0 - std::fabs(mean - kIdealMean) / static_cast<double>(kIdealMean);
  return spread < centre ? spread : centre;
}

int combined_minutia_quality(MINUTIAE* minutiae, const int* quality_map, int mw, int mh,
                             int blocksize, const unsigned char* idata, int iw, int ih, int id,
                             double ppmm) {
  // Only 8-bit input is accepted, matching the 256-bin histogram of grayscale_reliability.
  if (id != 8) {
    lfs_report("ERROR : combined_miutia_quality : ");
    lfs_report("image must pixel depth = %d must be 8 ", id);
    lfs_report("to compute reliability\n");
    return -2;
  }
  // At 19.69 pixels/mm the radius is sround(11.0), 11 pixels.
  const int radius_pix = sround(kRadiusMm * ppmm);
  for (int i = 0; i < minutiae->num; ++i) {
    MINUTIA* minutia = minutiae->list[i];
    const double gs = grayscale_reliability(minutia->x, minutia->y, idata, iw, ih, radius_pix);
    // The quality of the block that contains the minutia's pixel chooses its band.
    const int qmap_value =
        quality_map[pixel_block_index(minutia->x, minutia->y, iw, ih, mw, mh, blocksize)];
    // Each quality level maps the grey-level score into its own band; for example quality 4 with
    // gs 0.5 gives 0.50 + 0.245 = 0.745.
    switch (qmap_value) {
      case 4: minutia->reliability = 0.50 + 0.49 * gs; break;
      case 3: minutia->reliability = 0.25 + 0.24 * gs; break;
      case 2: minutia->reliability = 0.10 + 0.14 * gs; break;
      case 1: minutia->reliability = 0.05 + 0.04 * gs; break;
      case 0: minutia->reliability = 0.01; break;
      default:
        lfs_report("ERROR : combined_miutia_quality : ");
        lfs_report("unexpected quality map value %d ", qmap_value);
        lfs_report("not in range [0..4]\n");
        // Minutiae before this one have already been given new reliabilities.
        return -3;
    }
  }
  return 0;
}

}  // namespace ridgel::nbis
