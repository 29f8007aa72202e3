// Exact integer area-average resampler used as a reference in tests: the
// destination grid spans the whole source, each output is the truncated
// exact mean of the source area it covers.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel::test {

// Reduces (or keeps) a sourceWidth x sourceHeight window whose rows are
// stride bytes apart to destinationWidth x destinationHeight pixels.
// REQUIRES: destination sides no larger than the source sides.
inline std::vector<uint8_t> exactAreaMean(const uint8_t* source, int stride, int sourceWidth,
                                          int sourceHeight, int destinationWidth,
                                          int destinationHeight) {
  // Positions are measured in 1/destination-size units of a source pixel:
  // source pixel k spans [k Wd, (k + 1) Wd) and output i spans [i Ws, (i + 1) Ws).
  std::vector<uint8_t> out(static_cast<std::size_t>(destinationWidth) * destinationHeight);
  const int64_t ws = sourceWidth, hs = sourceHeight;
  const int64_t wd = destinationWidth, hd = destinationHeight;
  for (int64_t i = 0; i < hd; ++i) {
    const int64_t top = i * hs, bottom = (i + 1) * hs;
    for (int64_t j = 0; j < wd; ++j) {
      const int64_t left = j * ws, right = (j + 1) * ws;
      int64_t sum = 0;
      for (int64_t r = top / hd; r * hd < bottom; ++r) {
        const int64_t dy = std::min(bottom, (r + 1) * hd) - std::max(top, r * hd);
        for (int64_t c = left / wd; c * wd < right; ++c) {
          const int64_t dx = std::min(right, (c + 1) * wd) - std::max(left, c * wd);
          sum += dy * dx * source[r * stride + c];
        }
      }
      out[i * wd + j] = static_cast<uint8_t>(sum / (ws * hs));
    }
  }
  return out;
}

}  // namespace ridgel::test
