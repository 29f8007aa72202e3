// Closed contours (loops) met while tracing a feature: their turning sense,
// their aspect, filling them in the binary image (1 = ridge, 0 = valley),
// and what detection does with one (process_loop_V2).
#pragma once

#include "nbis/block_map_view.h"
#include "nbis/contour.h"
#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Whether the loop's points run clockwise, from the turns of its chain
// code; default_ret when that cannot be told (three points or fewer, or
// the turns cancel out).
bool is_loop_clockwise(const Contour& loop, bool default_ret);

// The widest and narrowest distances across a loop, between points half
// its length apart: indices of both ends and the squared distances.
struct LoopAspect {
  int min_fr;
  int min_to;
  double min_dist;
  int max_fr;
  int max_to;
  double max_dist;
};
LoopAspect get_loop_aspect(const Contour& loop);

// Fills the loop's interior and its contour with the colour outside it,
// row by row between the contour points of each row. Returns 0.
int fill_loop(const Contour& loop, unsigned char* bdata, int iw, int ih);

// A counter-clockwise loop found by detection: when it is long and
// elongated enough and its middle has the feature's colour, the two ends of
// its long axis are offered to the list as minutiae (feature_id kLoopId,
// reliability from the low-flow map at each end); otherwise the loop is
// filled. Returns 0 or a negative code.
int process_loop_V2(MINUTIAE* minutiae, const Contour& loop, unsigned char* bdata, int iw, int ih,
                    const BlockMapView& low_flow_map, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
