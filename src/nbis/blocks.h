// Division of an image into map blocks (block_offsets) and the margin of a
// block map (set_margin_blocks).
#pragma once

#include <vector>

namespace ridgel::nbis {

// Offsets, in a padded image, of the top-left pixel of each blocksize x
// blocksize block of an iw x ih image padded by pad pixels. Blocks are
// mw = ceil(iw / blocksize) by mh = ceil(ih / blocksize), row by row; the last
// column and row are anchored at the image's right and bottom edges, so they
// overlap their neighbours when the size is not a multiple of blocksize.
// Returns 0, or -80 (reported) when the image is smaller than one block.
int block_offsets(std::vector<int>* offsets, int* mw, int* mh, int iw, int ih, int pad,
                  int blocksize);

// Sets the outer ring of blocks of an mw x mh map to value.
void set_margin_blocks(int* map, int mw, int mh, int value);

}  // namespace ridgel::nbis
