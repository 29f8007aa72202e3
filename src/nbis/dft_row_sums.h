// Row sums of the rotated DFT grids for a run of windows one block apart
// along a row of blocks, computed for all of them at once.
//
// The padded image is copied once into `stride` column phases (phase r holds
// the pixels at x = r, r + stride, r + 2 stride, ...). A grid pixel of the
// windows at x0, x0 + stride, x0 + 2 stride, ... then lies in consecutive
// bytes of one phase row, so one pass over a grid adds that pixel into the
// row sums of every window of the run. The sums are integers, so they equal
// the sums taken window by window in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "nbis/padded_image.h"
#include "nbis/rot_grids.h"

namespace ridgel::nbis {

// Floor division for a positive divisor: the row of an offset that may lie
// before the frame.
inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

class DftRowSums {
 public:
  // Copies image into its column phases for windows `stride` pixels apart
  // and splits every offset of dftgrids into rows and columns.
  void prepare(const PaddedImage& image, const RotGrids& dftgrids, int stride);

  // Sums every rotated row of every direction for the count windows whose
  // origins are at row y, columns x0 + k * stride (k < count) of the padded
  // frame. Returns false, computing nothing, when a grid of one of them
  // would reach outside the buffer's rows or the frame's columns, or when a
  // row's sum might not fit 16 bits.
  bool compute(int y, int x0, int count);

  // The sums of the grid rows of direction dir over window k of the last
  // run: row iy's sum at rows(dir, k)[iy * row_step()].
  const uint16_t* rows(int dir, int k) const {
    return sums_.data() + static_cast<size_t>(dir) * grid_h_ * lanes_ + k;
  }
  std::ptrdiff_t row_step() const { return lanes_; }

 private:
  int stride_ = 1;
  int width_ = 0;        // padded frame width
  int rows_ = 0;         // buffer rows, guard rows included
  int first_row_ = 0;    // buffer row of the frame's row 0
  int phase_width_ = 0;  // bytes per phase row
  int ngrids_ = 0, grid_w_ = 0, grid_h_ = 0;
  int dy_min_ = 0, dy_max_ = 0, dx_min_ = 0, dx_max_ = 0;
  std::vector<int> dys_, dxs_;     // each grid offset as a row and a column step
  std::vector<ptrdiff_t> rel_;     // each grid pixel in the phases, for cached_x0_
  int cached_x0_ = std::numeric_limits<int>::min();
  std::vector<uint8_t> phases_;    // stride phases of rows_ rows, with a tail of slack
  std::vector<uint16_t> sums_;     // ngrids * grid_h rows of lanes_ sums
  int lanes_ = 0;                  // count rounded up to the vector width
  int byte_group_ = 1;             // pixels that may be added as bytes
  bool sums_fit_ = false;          // a grid row's sum fits 16 bits
};

}  // namespace ridgel::nbis
