// Clean-up of the segmenter's block foreground map and the fit of its
// edges: erosion, the largest blob, row and column hole filling, the
// centroid, and the finger's tilt and top from its left, top and right
// edges.
#pragma once

#include <cstdint>
#include <vector>

#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// A w x h map of 0/1 blocks, row-major.
struct BlockMap {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> on;

  bool at(int x, int y) const { return on[static_cast<size_t>(y) * w + x] != 0; }
};

// Clears every block with an off 4-neighbour (blocks beyond the map count as on).
void erodeBlocks(BlockMap* map);

// Keeps only the largest 4-connected blob (the first in row order on ties).
void keepLargestBlob(BlockMap* map);

// Turns on every block between the first and last on block of each row,
// then of each column.
void fillRowsAndColumns(BlockMap* map);

// Erosions, blob removal and filling as the parameters ask, then the
// centroid (rounded). False when the map is empty after the erosions.
bool cleanForeground(BlockMap* map, const SGMNT_PRS& prs, int* xCentroid, int* yCentroid);

// Where to centre the window (in pixels) and its rotation.
struct WindowPlacement {
  int xc = 0;
  int yc = 0;
  float radians = 0.0f;
  int code = 0;  // NBIS's sgmnt_edges code: 0 normal, 1..7 the fall-backs
};

// Fits the left, top and right edges of a cleaned map for the tilt and
// finds the finger's top along the tilted columns; windowBlocksW/H is the
// window's size in blocks.
WindowPlacement placeWindow(const BlockMap& map, int xCentroid, int yCentroid,
                            const SGMNT_PRS& prs, int windowBlocksW, int windowBlocksH);

}  // namespace ridgel::nbis
