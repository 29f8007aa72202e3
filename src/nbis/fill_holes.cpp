// One-pixel hole filling.
#include "nbis/fill_holes.h"

#include <cstddef>

namespace ridgel::nbis {

namespace {

// Fills the holes of one line of n pixels spaced stride apart.
void fill_line(unsigned char* line, int n, std::ptrdiff_t stride) {
  for (int i = 1; i < n - 1; ++i) {
    unsigned char* mid = line + i * stride;
    const unsigned char before = *(mid - stride);
    if (before != *mid && before == *(mid + stride)) {
      *mid = before;
      ++i;  // the next pixel equals its left neighbour now: no hole there
    }
  }
}

}  // namespace

void fill_holes(unsigned char* bdata, int iw, int ih) {
  for (int y = 0; y < ih; ++y) fill_line(bdata + static_cast<size_t>(y) * iw, iw, 1);
  for (int x = 0; x < iw; ++x) fill_line(bdata + x, ih, iw);
}

}  // namespace ridgel::nbis
