// detect_minutiae_V2, pixelize_map and gray2bin.
#include "nbis/detect_minutiae.h"

#include <algorithm>

#include "nbis/blocks.h"
#include "nbis/report.h"
#include "nbis/scan_minutiae.h"

namespace ridgel::nbis {

int pixelize_map(std::vector<int>* pmap, int iw, int ih, const int* map, int mw, int mh,
                 int blocksize) {
  std::vector<int> offsets;
  int bw = 0;
  int bh = 0;
  if (const int ret = block_offsets(&offsets, &bw, &bh, iw, ih, 0, blocksize)) return ret;
  if (bw != mw || bh != mh) {
    lfs_report("ERROR : pixelize_map : block dimensions do not match\n");
    return -591;
  }
  // Every pixel is set to 0 first. Each block then fills its square from its origin, and later
  // blocks overwrite the overlap. The size_t product keeps iw * ih out of int arithmetic.
  pmap->assign(static_cast<size_t>(iw) * ih, 0);
  for (int bi = 0; bi < mw * mh; ++bi) {
    // offsets[bi] is the pixel index of block bi's top-left corner, with rows iw pixels apart.
    int* origin = pmap->data() + offsets[bi];
    for (int y = 0; y < blocksize; ++y) std::fill_n(origin + y * iw, blocksize, map[bi]);
  }
  return 0;
}

int detect_minutiae_V2(MINUTIAE* minutiae, unsigned char* bdata, int iw, int ih,
                       const int* direction_map, const int* low_flow_map,
                       const int* high_curve_map, int mw, int mh, const LFSPARMS& lfsparms) {
  // The maps are read through views that give each pixel the value
  // pixelize_map would; the sizes are checked as it checks them.
  std::vector<int> offsets;
  int bw = 0;
  int bh = 0;
  // These are the same checks pixelize_map makes, so a mismatched map fails with the same report
  // and -591 before any scan runs.
  if (const int ret = block_offsets(&offsets, &bw, &bh, iw, ih, 0, lfsparms.blocksize)) {
    return ret;
  }
  if (bw != mw || bh != mh) {
    lfs_report("ERROR : pixelize_map : block dimensions do not match\n");
    return -591;
  }
  const int bs = lfsparms.blocksize;
  const PixelMaps maps{BlockMapView(direction_map, mw, mh, iw, ih, bs),
                       BlockMapView(low_flow_map, mw, mh, iw, ih, bs),
                       BlockMapView(high_curve_map, mw, mh, iw, ih, bs)};
  // The horizontal scan runs first, and the vertical one only when it returns 0. Both append to
  // the same list, so this order sets the order of the candidates.
  if (const int ret = scan4minutiae_horizontally_V2(minutiae, bdata, iw, ih, maps, lfsparms)) {
    return ret;
  }
  return scan4minutiae_vertically_V2(minutiae, bdata, iw, ih, maps, lfsparms);
}

// Example: gray2bin(1, 1, 0) turns a pixel of 0 into 1 and a pixel of 255 into 0.
void gray2bin(int thresh, int less_pix, int greater_pix, unsigned char* pixels, int iw, int ih) {
  const size_t n = static_cast<size_t>(iw) * ih;
  for (size_t i = 0; i < n; ++i) {
    pixels[i] = static_cast<unsigned char>(pixels[i] < thresh ? less_pix : greater_pix);
  }
}

}  // namespace ridgel::nbis
