// Directional binarisation of the padded image (binarize_V2): each pixel of a
// block with a direction is compared with the rotated grid around it; pixels
// of blocks without one are white. Then one-pixel holes are filled.
#pragma once

#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/padded_image.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

// A binary image: 0 = ridge (black), 255 = valley or background (white).
struct BinaryImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// Black when the centre row of the grid for direction idir, rotated about
// the pixel at pptr, is darker than the grid's mean row; else white.
unsigned char dirbinarize(const unsigned char* pptr, int idir, const RotGrids& dirbingrids);

// Binarises the image inside the padding of dirbingrids (so the result has
// the input's size) using the block directions of direction_map (mw x mh
// blocks of blocksize pixels), then fills holes num_fill_holes times.
// Returns 0.
int binarize_V2(BinaryImage* out, const PaddedImage& image, const int* direction_map, int mw,
                int mh, const RotGrids& dirbingrids, const LFSPARMS& lfsparms);

}  // namespace ridgel::nbis
