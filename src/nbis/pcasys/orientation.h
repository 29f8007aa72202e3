// Ridge orientations of the enhanced image: the pixelwise orientation index
// from eight slits through each pixel (rors), and its averages over squares:
// the 16 x 16 squares of the image (rors), squares shifted to bring the core
// to the standard core pixel (rgar), and overlapping 16 x 16 squares on an
// 8-pixel step for the pseudo-ridge tracer (ar2).
//
// An average is the sum over the square's pixels of the unit vector at twice
// the pixel's slit angle, divided by 256: a square whose 256 pixels agree has
// length 1.
#pragma once

#include <cstdint>
#include <vector>

#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// Pixelwise orientation: slit index 0..7 (0 vertical, 4 horizontal), or
// kNoOrientation where the slits differ too little or do not fit.
constexpr int8_t kNoOrientation = 8;
constexpr int kSlitCount = 8;

struct PixelOrientations {
  int width = 0;
  int height = 0;
  std::vector<int8_t> index;  // width x height, row-major

  int8_t at(int row, int col) const { return index[static_cast<size_t>(row) * width + col]; }
};

// Row-major array of orientation vectors.
struct OrientationArray {
  int rows = 0;
  int cols = 0;
  std::vector<float> x, y;

  float xAt(int r, int c) const { return x[static_cast<size_t>(r) * cols + c]; }
  float yAt(int r, int c) const { return y[static_cast<size_t>(r) * cols + c]; }
};

// cos and sin of twice each slit's angle, over 256 (NBIS's make_cs values).
struct SlitVectors {
  float c[kSlitCount];
  float s[kSlitCount];
};
const SlitVectors& slitVectors();

// Pixelwise orientations of an image (w x h, at least 9 x 9) and their
// averages over the (h/16 - 2) x (w/16 - 2) squares of 16 x 16 centred on it.
void rors(const uint8_t* image, int w, int h, const RORS_PRS& prs, PixelOrientations* pixels,
          OrientationArray* averages);

// Averages over squares shifted by (core - standard core pixel); squares
// that reach within 4 pixels of the border are 0.
void rgar(const PixelOrientations& pixels, int core_x, int core_y, const RGAR_PRS& prs,
          OrientationArray* registered);

// Averages over overlapping 16 x 16 squares on an 8-pixel step:
// (h/8 - 2) x (w/8 - 2) vectors.
void ar2(const PixelOrientations& pixels, OrientationArray* averages);

}  // namespace ridgel::nbis
