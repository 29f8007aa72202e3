// Ridge count between two points of a binary image as the extractor keeps
// it (0 = ridge, 255 = valley or background).
#pragma once

namespace ridgel::nbis {

// Invalid arguments: no image, a size below 1, or an end point outside it.
inline constexpr int kRidgeCountBadArgument = -1;

// The number of ridges crossed on the straight line from (x1, y1) to
// (x2, y2): the run of the first point's value is skipped, then each
// valley-to-ridge (255 to 0) entry followed by a ridge-to-valley exit counts
// when walking the ridge's edge up to 10 pixels each way from the exit does
// not lead back to the entry. Returns the count, or kRidgeCountBadArgument.
int countRidgesBetween(int x1, int y1, int x2, int y2, const unsigned char* binary, int width,
                       int height);

}  // namespace ridgel::nbis
