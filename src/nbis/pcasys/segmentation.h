// Segmentation of the canvas (NBIS's sgmnt): the foreground of 8 x 8 blocks
// by a grey threshold, and the 512 x 480 window the later stages read.
//
// The threshold comes from the first of sgmnt_prs.fac_n factors between the
// darkest block minimum and the brightest pixel that gives between min_fg
// and max_fg foreground blocks with the fewest foreground/background
// transitions. That map is cleaned (erosion, largest blob, hole filling),
// its edges give the finger's tilt and its top the window's place, and the
// window is cut out turned by the tilt. When no factor does (or nothing
// survives the erosions) the window is the canvas's centre, unrotated, and
// the foreground map handed on is empty (NBIS hands on a map left over from
// an earlier image there; an empty one keeps the result a function of this
// image alone).
#pragma once

#include <cstdint>
#include <vector>

#include "nbis/pcasys/foreground_cleaning.h"
#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

constexpr int kSegmentWidth = 512;
constexpr int kSegmentHeight = 480;
constexpr int kSegmentBlock = 8;

// One threshold factor's foreground.
struct ThresholdTrial {
  int threshold = 0;
  int foregroundBlocks = 0;
  bool inRange = false;
  int transitions = 0;  // changes between neighbouring blocks, across and down
};

struct SegmentationResult {
  int blockWidth = 0;   // canvas size in blocks
  int blockHeight = 0;
  int minpix = 0;       // darkest block minimum
  int maxpix = 0;       // brightest pixel
  std::vector<ThresholdTrial> trials;
  int chosen = -1;      // index of the chosen trial, -1 when none is in range
  bool cleaned = false;  // the chosen map survived the erosions
  int xCentroid = 0;     // of the cleaned map, in blocks
  int yCentroid = 0;
  WindowPlacement placement;  // code -1 when there was no cleaned map
  std::vector<uint8_t> blockMap;    // the cleaned map of the canvas (empty map if none)
  std::vector<uint8_t> image;       // 512 x 480 window
  std::vector<uint8_t> foreground;  // 64 x 60 block map of the window (0/1)
};

constexpr int kSegmentOk = 0;
constexpr int kSegmentBadCanvas = -1;  // smaller than 512 x 480 or above the size limits

// Segments a cw x ch canvas.
int sgmnt(const uint8_t* canvas, int cw, int ch, const SGMNT_PRS& prs, SegmentationResult* out);

// Replaces an image of at least 512 x 480 pixels (w x h, row-major, in a
// buffer of at least w x h bytes) by its 512 x 480 segmented window with
// the rows in reverse order, and sets *w, *h to 512, 480; uses the built-in
// set's size limits. An image smaller than 512 x 480 in either direction is
// left alone (0). 0, or kSegmentBadCanvas with the image unchanged.
int segmentOnly(uint8_t* image, int* w, int* h);

}  // namespace ridgel::nbis
