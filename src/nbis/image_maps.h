// The block maps of an image (gen_image_maps): the initial DFT maps, then
// closing of the low-flow map, removal of inconsistent directions, smoothing,
// interpolation, a second removal and smoothing, the invalid margin, and the
// high-curvature map, in MINDTCT's order.
#pragma once

#include <vector>

#include "nbis/dft_waves.h"
#include "nbis/dir2rad.h"
#include "nbis/initial_maps.h"
#include "nbis/lfs_params.h"
#include "nbis/padded_image.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

// The maps, one int per blocksize x blocksize block, row-major, mw x mh.
struct ImageMaps {
  int mw = 0;
  int mh = 0;
  std::vector<int> direction_map;     // 0..num_directions-1 or kInvalidDir
  std::vector<int> low_contrast_map;  // 1 = low contrast
  std::vector<int> low_flow_map;      // 1 = low ridge flow
  std::vector<int> high_curve_map;    // 1 = high curvature
};

// The steps after the initial maps, in order; the map each one changes.
enum class MapStep {
  kLowFlowAfterMorph = 1,           // low-flow map
  kDirectionAfterRemoveIncon1 = 2,  // direction map from here to 7
  kDirectionAfterSmooth1 = 3,
  kDirectionAfterInterpolate = 4,
  kDirectionAfterRemoveIncon2 = 5,
  kDirectionAfterSmooth2 = 6,
  kDirectionAfterSetMargin = 7,
  kHighCurve = 8,  // high-curvature map
};

// Receives the maps as gen_image_maps builds them, for comparing each step
// with a reference detector. The default does nothing.
class MapStepSink {
 public:
  virtual ~MapStepSink() = default;
  virtual void initialMaps(const InitialMaps& /*maps*/) {}
  virtual void step(MapStep /*step*/, const int* /*map*/, int /*mw*/, int /*mh*/) {}
};

// Builds the maps of the six-bit padded image (padded by dftgrids.pad).
// Returns 0, or -540 (reported) when the DFT grids are not square, or -80
// (reported) when the image is smaller than one block.
int gen_image_maps(ImageMaps* maps, const PaddedImage& image, const Dir2Rad& dir2rad,
                   const DftWaves& dftwaves, const RotGrids& dftgrids, const LFSPARMS& lfsparms,
                   MapStepSink* sink = nullptr);

}  // namespace ridgel::nbis
