// Filling of one-pixel holes in a binary image (fill_holes).
#pragma once

namespace ridgel::nbis {

// In place: first along each row, then down each column, a pixel whose two
// neighbours on the line are equal to each other and differ from it takes
// their value, and the scan then skips past the right (lower) neighbour.
void fill_holes(unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
