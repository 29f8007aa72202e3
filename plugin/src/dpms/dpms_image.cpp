// Frame turning and projective resampling.
#include "dpms/dpms_image.h"

#include <cstring>

namespace dpms {

void turnImage(uint8_t* image, int width, int height) {
  const int count = width * height;
  for (int i = 0, j = count - 1; i <= j; ++i, --j) {
    const uint8_t first = image[i];
    if (i == j) {
      image[i] = static_cast<uint8_t>(255 - first);
      break;
    }
    image[i] = static_cast<uint8_t>(255 - image[j]);
    image[j] = static_cast<uint8_t>(255 - first);
  }
}

void resampleImage(const uint8_t* source, int sw, int sh, uint8_t* out, int dw, int dh,
                   const float p[8], float scale) {
  std::memset(out, 255, static_cast<size_t>(dw) * static_cast<size_t>(dh));
  // The numerators and denominator are carried along rows and columns.
  float rowX = p[2];
  float rowY = p[5];
  float rowD = scale;
  for (int w = 0; w < dh; ++w) {
    float nx = rowX;
    float ny = rowY;
    float d = rowD;
    uint8_t* line = out + static_cast<size_t>(w) * static_cast<size_t>(dw);
    for (int u = 0; u < dw; ++u, nx += p[0], ny += p[3], d += p[6]) {
      const float x = nx / d;
      const float y = ny / d;
      // Written so that NaN and every coordinate left of or above the source
      // (also those in (-1, 0)) fall outside.
      if (!(x >= 0.0f && x < static_cast<float>(sw) && y >= 0.0f &&
            y < static_cast<float>(sh))) {
        continue;
      }
      const int ix = static_cast<int>(x);
      const int iy = static_cast<int>(y);
      if (ix >= sw || iy >= sh) continue;  // x rounded up to sw
      const uint8_t* row = source + static_cast<size_t>(iy) * static_cast<size_t>(sw);
      if (ix + 1 >= sw || iy + 1 >= sh) {
        line[u] = row[ix];
        continue;
      }
      const float fx = x - static_cast<float>(ix);
      const float fy = y - static_cast<float>(iy);
      const uint8_t* below = row + sw;
      const float v = (1.0f - fx) * ((1.0f - fy) * row[ix] + fy * below[ix]) +
                      fx * ((1.0f - fy) * row[ix + 1] + fy * below[ix + 1]);
      line[u] = v >= 255.0f ? 255 : (v <= 0.0f ? 0 : static_cast<uint8_t>(v));
    }
    rowX += p[1];
    rowY += p[4];
    rowD += p[7];
  }
}

}  // namespace dpms
