// A block map read pixel by pixel: the value a pixel takes when the map is
// spread over the image as pixelize_map spreads it, without building the
// per-pixel copy.
#pragma once

#include "nbis/pixel_blocks.h"

namespace ridgel::nbis {

// Blocks are blocksize pixels wide and high, row by row; the last column
// and row lie against the image's right and bottom edges (as block_offsets
// places them) and, being written last, win where they overlap their
// neighbours. The map must have ceil(iw / blocksize) x ceil(ih / blocksize)
// blocks and stay alive while the view is used.
class BlockMapView {
 public:
  BlockMapView(const int* map, int mw, int mh, int iw, int ih, int blocksize)
      : map_(map), mw_(mw), mh_(mh), iw_(iw), ih_(ih), blocksize_(blocksize) {}

  // The value at pixel (x, y) of the image, 0 <= x < iw, 0 <= y < ih.
  int at(int x, int y) const {
    return map_[pixel_block_index(x, y, iw_, ih_, mw_, mh_, blocksize_)];
  }

 private:
  const int* map_;
  int mw_;
  int mh_;
  int iw_;
  int ih_;
  int blocksize_;
};

}  // namespace ridgel::nbis
