// Row-by-row filling of a closed contour.
#include "nbis/fill_loop.h"

#include <algorithm>
#include <vector>

#include "nbis/report.h"

namespace ridgel::nbis {

int fill_loop(const Contour& loop, unsigned char* bdata, int iw, int /*ih*/) {
  const int n = loop.size();
  if (n == 0) return 0;
  const int ymin = *std::min_element(loop.y.begin(), loop.y.end());
  const int ymax = *std::max_element(loop.y.begin(), loop.y.end());

  // The contour's distinct pixels on each row, left to right.
  std::vector<std::vector<int>> rows(static_cast<size_t>(ymax - ymin + 1));
  for (int i = 0; i < n; ++i) {
    std::vector<int>& row = rows[static_cast<size_t>(loop.y[i] - ymin)];
    if (std::find(row.begin(), row.end(), loop.x[i]) == row.end()) row.push_back(loop.x[i]);
  }
  for (std::vector<int>& row : rows) std::sort(row.begin(), row.end());

  const unsigned char feature_pix = bdata[loop.y[0] * iw + loop.x[0]];
  const unsigned char edge_pix = feature_pix ? 0 : 1;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<int>& xs = rows[r];
    const int y = ymin + static_cast<int>(r);
    if (xs.empty()) {
      lfs_report("WARNING : fill_loop : unexpected shape, preempting loop fill\n");
      return 0;
    }
    unsigned char* line = bdata + static_cast<size_t>(y) * iw;
    size_t j = 0;
    int x = xs[0];
    line[x] = edge_pix;
    while (j + 1 < xs.size()) {
      ++x;
      ++j;
      // A pixel already of the fill colour right of the last contour pixel
      // is a concavity: jump to the next contour pixel; otherwise fill up to
      // it.
      if (line[x] == edge_pix) {
        x = xs[j];
        line[x] = edge_pix;
      } else {
        const int nx = xs[j];
        std::fill(line + x, line + nx + 1, edge_pix);
        // NBIS leaves x at the first filled pixel; the next step starts
        // right of it.
      }
    }
  }
  return 0;
}

}  // namespace ridgel::nbis
