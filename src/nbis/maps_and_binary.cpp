// Maps and binary image of one input, in lfs_detect_minutiae_V2's order.
#include "nbis/maps_and_binary.h"

#include "nbis/dft_waves.h"
#include "nbis/dir2rad.h"
#include "nbis/initial_maps.h"
#include "nbis/padded_image.h"
#include "nbis/report.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

// Every working table and grid is local to this call, so two calls share no state; the order of
// steps below matters because each stage reads what the previous one built.
int gen_maps_and_binary(ImageMaps* maps, BinaryImage* binary, const unsigned char* idata, int iw,
                        int ih, const LFSPARMS& lfsparms, MapStepSink* sink) {
  // NBIS finds a too small image only when it divides it into blocks, after
  // padding; refusing it here gives the same code and report.
  if (iw < lfsparms.blocksize || ih < lfsparms.blocksize) {
    lfs_report("ERROR : block_offsets : image must be at least %d by %d in size\n",
               lfsparms.blocksize, lfsparms.blocksize);
    return -80;
  }
  // One padding amount serves both the DFT windows and the binarisation grids, so both grid sets
  // can index the same padded image.
  const int maxpad = get_max_padding_V2(lfsparms.windowsize, lfsparms.windowoffset,
                                        lfsparms.dirbin_grid_w, lfsparms.dirbin_grid_h);
  const Dir2Rad dir2rad = init_dir2rad(lfsparms.num_directions);
  DftWaves dftwaves = init_dftwaves(lfsparms.num_dft_waves, lfsparms.windowsize);
  RotGrids dftgrids;
  // The DFT grids are square windowsize cells anchored at the origin, unlike the binarisation
  // grids built later.
  if (const int ret = init_rotgrids(&dftgrids, iw, ih, maxpad, lfsparms.start_dir_angle,
                                    lfsparms.num_directions, lfsparms.windowsize,
                                    lfsparms.windowsize, GridAnchor::kOrigin)) {
    return ret;
  }

  PaddedImage padded;
  const int guard_rows = window_guard_rows(iw, ih, dftgrids, lfsparms);
  if (const int ret =
          pad_uchar_image(&padded, idata, iw, ih, maxpad, lfsparms.pad_value, guard_rows)) {
    return ret;
  }
  // The maps and the binarisation work on six-bit pixel values, so the scaling must come after
  // padding and before any map is built.
  bits_8to6(&padded);

  if (const int ret = gen_image_maps(maps, padded, dir2rad, dftwaves, dftgrids, lfsparms, sink)) {
    return ret;
  }
  // The DFT waves and grids are not needed after the maps, so they are released before the
  // binarisation grids are allocated, lowering peak memory.
  dftwaves = DftWaves();
  dftgrids = RotGrids();

  // These grids are dirbin_grid_w x dirbin_grid_h and centred on each pixel, as the binarisation
  // expects.
  RotGrids dirbingrids;
  if (const int ret = init_rotgrids(&dirbingrids, iw, ih, maxpad, lfsparms.start_dir_angle,
                                    lfsparms.num_directions, lfsparms.dirbin_grid_w,
                                    lfsparms.dirbin_grid_h, GridAnchor::kCenter)) {
    return ret;
  }
  // The binarisation reads the direction map, so it can only run after gen_image_maps has filled
  // maps.
  if (const int ret = binarize_V2(binary, padded, maps->direction_map.data(), maps->mw, maps->mh,
                                  dirbingrids, lfsparms)) {
    return ret;
  }
  // The padding is expected to be stripped by the binarisation; any other size is refused with
  // -581.
  if (binary->width != iw || binary->height != ih) {
    lfs_report("ERROR : lfs_detect_minutiae_V2 :");
    lfs_report("binary image has bad dimensions : %d, %d\n", binary->width, binary->height);
    return -581;
  }
  return 0;
}

}  // namespace ridgel::nbis
