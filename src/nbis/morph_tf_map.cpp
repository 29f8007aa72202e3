// Closing of a true/false block map.
#include "nbis/morph_tf_map.h"

#include <cstddef>
#include <vector>

namespace ridgel::nbis {

namespace {

// Value of the 4-neighbour (dx, dy) of (x, y), or outside when off the map.
unsigned char neighbour(const std::vector<unsigned char>& in, int x, int y, int dx, int dy, int w,
                        int h, unsigned char outside) {
  const int nx = x + dx;
  const int ny = y + dy;
  if (nx < 0 || nx >= w || ny < 0 || ny >= h) return outside;
  return in[ny * w + nx];
}

// One dilation (grow true) or erosion (shrink true) from in into out; the
// neighbours are looked at west, east, north, south.
void step(const std::vector<unsigned char>& in, std::vector<unsigned char>* out, int w, int h,
          bool dilate) {
  *out = in;
  const unsigned char outside = dilate ? 0 : 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char pixel = in[y * w + x];
      if (dilate == (pixel != 0)) continue;
      const bool any_true =
          neighbour(in, x, y, -1, 0, w, h, outside) || neighbour(in, x, y, 1, 0, w, h, outside) ||
          neighbour(in, x, y, 0, -1, w, h, outside) || neighbour(in, x, y, 0, 1, w, h, outside);
      const bool all_true =
          neighbour(in, x, y, -1, 0, w, h, outside) && neighbour(in, x, y, 1, 0, w, h, outside) &&
          neighbour(in, x, y, 0, -1, w, h, outside) && neighbour(in, x, y, 0, 1, w, h, outside);
      if (dilate && any_true) (*out)[y * w + x] = 1;
      if (!dilate && !all_true) (*out)[y * w + x] = 0;
    }
  }
}

}  // namespace

void morph_TF_map(int* tfmap, int mw, int mh) {
  const size_t size = static_cast<size_t>(mw) * mh;
  // The map goes through bytes, as in NBIS (values are 0 or 1).
  std::vector<unsigned char> a(size);
  std::vector<unsigned char> b;
  for (size_t i = 0; i < size; ++i) a[i] = static_cast<unsigned char>(tfmap[i]);
  step(a, &b, mw, mh, true);
  step(b, &a, mw, mh, true);
  step(a, &b, mw, mh, false);
  step(b, &a, mw, mh, false);
  for (size_t i = 0; i < size; ++i) tfmap[i] = a[i];
}

}  // namespace ridgel::nbis
