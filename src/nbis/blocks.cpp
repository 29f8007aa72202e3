// Block offsets and map margins.
#include "nbis/blocks.h"

#include <cmath>

#include "nbis/report.h"

namespace ridgel::nbis {

int block_offsets(std::vector<int>* offsets, int* mw, int* mh, int iw, int ih, int pad,
                  int blocksize) {
  if (iw < blocksize || ih < blocksize) {
    lfs_report("ERROR : block_offsets : image must be at least %d by %d in size\n", blocksize,
               blocksize);
    return -80;
  }
  const int pw = iw + 2 * pad;
  const int bw = static_cast<int>(std::ceil(iw / static_cast<double>(blocksize)));
  const int bh = static_cast<int>(std::ceil(ih / static_cast<double>(blocksize)));
  offsets->resize(static_cast<size_t>(bw) * bh);

  // Rows of blocks start blocksize rows apart, the last one at ih - blocksize;
  // within a row, columns start blocksize apart, the last at iw - blocksize.
  int* out = offsets->data();
  for (int by = 0; by < bh; ++by) {
    const int top = by < bh - 1 ? by * blocksize : ih - blocksize;
    const int row_start = (pad + top) * pw + pad;
    for (int bx = 0; bx < bw - 1; ++bx) *out++ = row_start + bx * blocksize;
    *out++ = row_start + iw - blocksize;
  }
  *mw = bw;
  *mh = bh;
  return 0;
}

void set_margin_blocks(int* map, int mw, int mh, int value) {
  for (int x = 0; x < mw; ++x) {
    map[x] = value;
    map[(mh - 1) * mw + x] = value;
  }
  for (int y = 1; y < mh - 1; ++y) {
    map[y * mw] = value;
    map[y * mw + mw - 1] = value;
  }
}

}  // namespace ridgel::nbis
