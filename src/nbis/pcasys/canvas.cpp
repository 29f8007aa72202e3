// The classifier's canvas and row flipping.
#include "nbis/pcasys/canvas.h"

#include <algorithm>
#include <cstring>

namespace ridgel::nbis {

void centreOnCanvas(const uint8_t* image, int w, int h, uint8_t* canvas, int cw, int ch) {
  std::memset(canvas, 255, static_cast<size_t>(cw) * ch);
  // Integer halves place any odd leftover on the right or bottom; cw = 512 and w = 301 give left =
  // 105.
  const int left = (cw - w) / 2;
  const int top = (ch - h) / 2;
  for (int r = 0; r < h; ++r) {
    std::memcpy(canvas + static_cast<size_t>(top + r) * cw + left,
                image + static_cast<size_t>(r) * w, static_cast<size_t>(w));
  }
}

void flipRows(uint8_t* image, int rowLength, int rows) {
  // Only rows / 2 pairs are swapped, so the middle row of an odd count stays put; with 5 rows, 0↔4
  // and 1↔3.
  for (int r = 0; r < rows / 2; ++r) {
    std::swap_ranges(image + static_cast<size_t>(r) * rowLength,
                     image + static_cast<size_t>(r + 1) * rowLength,
                     image + static_cast<size_t>(rows - 1 - r) * rowLength);
  }
}

}  // namespace ridgel::nbis
