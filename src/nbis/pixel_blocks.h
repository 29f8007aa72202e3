// Which map block a pixel reads when a block map is spread over the image
// (pixelize_map): blocks are laid out as block_offsets lays them, so the
// last column and row of blocks sit against the image's right and bottom
// edges and take every pixel within blocksize of those edges.
#pragma once

namespace ridgel::nbis {

// Block column (or row) of pixel coordinate v in an image of size pixels
// across, mcount blocks; size must be at least blocksize.
inline int pixel_block(int v, int size, int mcount, int blocksize) {
  return v >= size - blocksize ? mcount - 1 : v / blocksize;
}

// Index into an mw x mh block map of the block pixel (x, y) reads.
inline int pixel_block_index(int x, int y, int iw, int ih, int mw, int mh, int blocksize) {
  return pixel_block(y, ih, mh, blocksize) * mw + pixel_block(x, iw, mw, blocksize);
}

}  // namespace ridgel::nbis
