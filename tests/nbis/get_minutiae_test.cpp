// get_minutiae's checks before any work: the image depth and the smallest
// image, with NBIS's codes and nothing handed out.
#include "nbis/get_minutiae.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "nbis/lfs_params.h"

namespace ridgel::nbis {
namespace {

// Every output pointer starts null and every size at -1, so untouched() can tell whether a refused
// call wrote any output at all.
struct Outputs {
  MINUTIAE* minutiae = nullptr;
  int* qmap = nullptr;
  int* dmap = nullptr;
  int* lcmap = nullptr;
  int* lfmap = nullptr;
  int* hcmap = nullptr;
  int mw = -1, mh = -1;
  unsigned char* bdata = nullptr;
  int bw = -1, bh = -1, bd = -1;

  int run(const std::vector<unsigned char>& image, int w, int h, int depth) {
    // The resolution argument 500.0 / 25.4 is 500 per inch in per-millimetre units, about 19.69,
    // and the parameter set is always the product one.
    return get_minutiae(&minutiae, &qmap, &dmap, &lcmap, &lfmap, &hcmap, &mw, &mh, &bdata, &bw,
                        &bh, &bd, image.data(), w, h, depth, 500.0 / 25.4, &kLfsParmsProduct);
  }
  bool untouched() const {
    return minutiae == nullptr && qmap == nullptr && dmap == nullptr && lcmap == nullptr &&
           lfmap == nullptr && hcmap == nullptr && bdata == nullptr && mw == -1 && mh == -1 &&
           bw == -1 && bh == -1 && bd == -1;
  }
};

TEST(GetMinutiae, RefusesDepthOtherThanEight) {
  // Two bytes per pixel, so the buffer also covers a 16-bit image of 64x64.
  const std::vector<unsigned char> image(64 * 64 * 2, 128);
  for (int depth : {1, 16, 24}) {
    Outputs out;
    EXPECT_EQ(out.run(image, 64, 64, depth), -2) << depth;
    EXPECT_TRUE(out.untouched());
  }
}

TEST(GetMinutiae, RefusesImagesSmallerThanOneBlock) {
  // Each size has at least one side of 7 pixels or fewer, and each must give -80.
  for (const auto& [w, h] : {std::pair{2, 2}, {7, 7}, {7, 64}, {64, 7}}) {
    const std::vector<unsigned char> image(static_cast<size_t>(w) * h, 128);
    Outputs out;
    EXPECT_EQ(out.run(image, w, h, 8), -80) << w << "x" << h;
    EXPECT_TRUE(out.untouched());
  }
}

}  // namespace
}  // namespace ridgel::nbis
