// The detector's entry point as NBIS's (get_minutiae): maps, binary image,
// minutia detection, false-minutia removal, neighbours and ridge counts,
// quality map and reliabilities of one 8-bit grey image.
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Detects the minutiae of the iw x ih grey image idata (depth id, ppmm
// pixels per millimetre; the image is not modified). On success returns 0
// and hands out, each allocated with malloc and released by the caller
// (free, or free_minutiae for the list): the minutiae sorted by x * iw + y
// with reliabilities, neighbours and ridge counts; the quality (0..4),
// direction, low-contrast, low-flow and high-curvature maps of
// *omap_w x *omap_h blocks; the binary image (0 = ridge, 255 = valley) of
// *obw x *obh pixels and its depth *obd (8). On failure returns NBIS's
// negative code (reported on standard error) and hands out nothing: -2 for a
// depth other than 8, -80 for an image smaller than one block, others from
// the stages, among them the allocation codes. Thread-safe: calls on
// different images may run at once.
int get_minutiae(MINUTIAE** ominutiae, int** oquality_map, int** odirection_map,
                 int** olow_contrast_map, int** olow_flow_map, int** ohigh_curve_map,
                 int* omap_w, int* omap_h, unsigned char** obdata, int* obw, int* obh, int* obd,
                 const unsigned char* idata, int iw, int ih, int id, double ppmm,
                 const LFSPARMS* lfsparms);

}  // namespace ridgel::nbis
