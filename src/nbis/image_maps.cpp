// The map chain, from the initial DFT maps to the high-curvature map.
#include "nbis/image_maps.h"

#include "nbis/blocks.h"
#include "nbis/high_curve_map.h"
#include "nbis/interpolate_direction_map.h"
#include "nbis/lfs_constants.h"
#include "nbis/morph_tf_map.h"
#include "nbis/remove_incon_dirs.h"
#include "nbis/report.h"
#include "nbis/smooth_direction_map.h"

namespace ridgel::nbis {

int gen_image_maps(ImageMaps* maps, const PaddedImage& image, const Dir2Rad& dir2rad,
                   const DftWaves& dftwaves, const RotGrids& dftgrids, const LFSPARMS& lfsparms,
                   MapStepSink* sink) {
  // A local sink that does nothing replaces a null one, so no step needs a null check. It lives
  // only for this call.
  MapStepSink no_sink;
  if (sink == nullptr) sink = &no_sink;
  if (dftgrids.grid_w != dftgrids.grid_h) {
    lfs_report("ERROR : gen_image_maps : DFT grids must be square\n");
    return -540;
  }
  // The image size is recovered by removing the pad on both sides. For example, a padded width of
  // 300 with pad 10 gives iw 280.
  const int iw = image.width() - 2 * dftgrids.pad;
  const int ih = image.height() - 2 * dftgrids.pad;
  std::vector<int> blkoffs;
  int mw = 0;
  int mh = 0;
  // An error here, or at the square-grid check above, returns before *maps is touched. *maps is
  // written only after every step succeeds.
  if (const int ret = block_offsets(&blkoffs, &mw, &mh, iw, ih, dftgrids.pad, lfsparms.blocksize)) {
    return ret;
  }

  InitialMaps initial;
  gen_initial_maps(&initial, blkoffs, mw, mh, image, dftwaves, dftgrids, lfsparms);
  sink->initialMaps(initial);

  // dmap points into initial.direction_map, so each step edits that vector in place. Moving it out
  // at the end hands over the final map.
  int* dmap = initial.direction_map.data();
  const int* lcmap = initial.low_contrast_map.data();
  morph_TF_map(initial.low_flow_map.data(), mw, mh);
  sink->step(MapStep::kLowFlowAfterMorph, initial.low_flow_map.data(), mw, mh);
  remove_incon_dirs(dmap, mw, mh, dir2rad, lfsparms);
  sink->step(MapStep::kDirectionAfterRemoveIncon1, dmap, mw, mh);
  smooth_direction_map(dmap, lcmap, mw, mh, dir2rad, lfsparms);
  sink->step(MapStep::kDirectionAfterSmooth1, dmap, mw, mh);
  // Interpolation fills blocks from the directions left after the first removal and smoothing.
  // lcmap is never changed, so every step sees the same low-contrast blocks.
  interpolate_direction_map(dmap, lcmap, mw, mh, lfsparms);
  sink->step(MapStep::kDirectionAfterInterpolate, dmap, mw, mh);
  remove_incon_dirs(dmap, mw, mh, dir2rad, lfsparms);
  sink->step(MapStep::kDirectionAfterRemoveIncon2, dmap, mw, mh);
  smooth_direction_map(dmap, lcmap, mw, mh, dir2rad, lfsparms);
  sink->step(MapStep::kDirectionAfterSmooth2, dmap, mw, mh);
  // The margin is set invalid before the high-curvature map. Margin blocks with valid neighbours
  // are therefore judged by vorticity, not curvature.
  set_margin_blocks(dmap, mw, mh, kInvalidDir);
  sink->step(MapStep::kDirectionAfterSetMargin, dmap, mw, mh);
  std::vector<int> high_curve = gen_high_curve_map(dmap, mw, mh, lfsparms);
  sink->step(MapStep::kHighCurve, high_curve.data(), mw, mh);

  maps->mw = mw;
  maps->mh = mh;
  maps->direction_map = std::move(initial.direction_map);
  maps->low_contrast_map = std::move(initial.low_contrast_map);
  maps->low_flow_map = std::move(initial.low_flow_map);
  maps->high_curve_map = std::move(high_curve);
  return 0;
}

}  // namespace ridgel::nbis
