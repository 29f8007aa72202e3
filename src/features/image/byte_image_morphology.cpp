// ByteImage grey morphology (dilation, erosion, gradient) and the
// neighbourhood reductions (box mean, block reduction).
#include <algorithm>
#include <vector>

#include "features/image/byte_image.h"

namespace ridgel {

namespace {

struct Offset {
  int dx;
  int dy;
};

// Offsets of the non-zero entries of a structuring element, measured from
// its centre entry (width / 2, height / 2).
std::vector<Offset> elementOffsets(const ByteImage& element) {
  std::vector<Offset> offsets;
  for (int j = 0; j < element.height(); ++j) {
    for (int i = 0; i < element.width(); ++i) {
      if (element.at(i, j) != 0) {
        offsets.push_back({i - element.width() / 2, j - element.height() / 2});
      }
    }
  }
  return offsets;
}

// Grey dilation by a full rectangle of w x h entries: the largest source
// pixel at (x - dx, y - dy) with dx in -w/2 .. w - 1 - w/2 (dy likewise),
// taken along the rows and then along the columns, which gives the same
// maximum as the whole rectangle at a fraction of the cost.
void dilateByRectangle(ByteImage& image, int w, int h) {
  const auto maxAlong = [](const uint8_t* src, std::size_t stride, int count, int reachLow,
                           int reachHigh, uint8_t* dst) {
    // dst[k] = max of src[m] for m in k - reachLow .. k + reachHigh inside.
    for (int k = 0; k < count; ++k) {
      const int first = std::max(0, k - reachLow);
      const int last = std::min(count - 1, k + reachHigh);
      uint8_t best = 0;
      for (int m = first; m <= last; ++m) best = std::max(best, src[m * stride]);
      dst[k * stride] = best;
    }
  };
  // Source x - dx for dx = i - w / 2 spans x - (w - 1 - w / 2) .. x + w / 2.
  const ByteImage source(image);
  for (int y = 0; y < image.height(); ++y) {
    maxAlong(source.row(y), 1, image.width(), w - 1 - w / 2, w / 2, image.row(y));
  }
  const ByteImage rows(image);
  for (int x = 0; x < image.width(); ++x) {
    maxAlong(rows.data() + x, static_cast<std::size_t>(image.width()), image.height(),
             h - 1 - h / 2, h / 2, image.data() + x);
  }
}

// Block reduction modes.
constexpr int kReduceMinimum = 0;
constexpr int kReduceMaximum = 1;

}  // namespace

void ByteImage::dilate(const ByteImage& element) {
  const std::vector<Offset> offsets = elementOffsets(element);
  if (!offsets.empty() && offsets.size() == element.pixelCount()) {
    dilateByRectangle(*this, element.width(), element.height());
    return;
  }
  const ByteImage source(*this);
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = row(y);
    for (int x = 0; x < width_; ++x) {
      uint8_t best = 0;
      for (const Offset& o : offsets) {
        const int sx = x - o.dx;
        const int sy = y - o.dy;
        if (source.contains(sx, sy)) best = std::max(best, source.at(sx, sy));
      }
      out[x] = best;
    }
  }
}

void ByteImage::erode(const ByteImage& element) {
  const std::vector<Offset> offsets = elementOffsets(element);
  const ByteImage source(*this);
  for (int y = 0; y < height_; ++y) {
    uint8_t* out = row(y);
    for (int x = 0; x < width_; ++x) {
      uint8_t best = 255;
      for (const Offset& o : offsets) {
        const int sx = x + o.dx;
        const int sy = y + o.dy;
        if (source.contains(sx, sy)) best = std::min(best, source.at(sx, sy));
      }
      out[x] = best;
    }
  }
}

ByteImage ByteImage::morphologicalGradient() const {
  const ByteImage ones(3, 3, 1);
  ByteImage dilated(*this);
  dilated.dilate(ones);
  ByteImage eroded(*this);
  eroded.erode(ones);
  return *dilated.absDifference(eroded);
}

std::optional<ByteImage> ByteImage::boxMean(int r) const {
  if (r < 0) return std::nullopt;
  // Summed-area table with one leading row and column of zeros.
  const std::size_t stride = static_cast<std::size_t>(width_) + 1;
  std::vector<int64_t> sums(stride * (static_cast<std::size_t>(height_) + 1), 0);
  for (int y = 0; y < height_; ++y) {
    int64_t rowSum = 0;
    for (int x = 0; x < width_; ++x) {
      rowSum += at(x, y);
      sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + rowSum;
    }
  }
  ByteImage out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const int y0 = std::max(0, y - r);
    const int y1 = static_cast<int>(std::min<int64_t>(height_, static_cast<int64_t>(y) + r + 1));
    for (int x = 0; x < width_; ++x) {
      const int x0 = std::max(0, x - r);
      const int x1 = static_cast<int>(std::min<int64_t>(width_, static_cast<int64_t>(x) + r + 1));
      const int64_t sum = sums[y1 * stride + x1] - sums[y0 * stride + x1] - sums[y1 * stride + x0] +
                          sums[y0 * stride + x0];
      const int64_t count = static_cast<int64_t>(x1 - x0) * (y1 - y0);
      out.at(x, y) = static_cast<uint8_t>(sum / count);
    }
  }
  return out;
}

std::optional<ByteImage> ByteImage::blockReduce(int n, int mode) const {
  if (n <= 0) return std::nullopt;
  ByteImage out(width_ / n, height_ / n);
  const int64_t cells = static_cast<int64_t>(n) * n;
  for (int cy = 0; cy < out.height(); ++cy) {
    for (int cx = 0; cx < out.width(); ++cx) {
      int lo = 255;
      int hi = 0;
      int64_t sum = 0;
      for (int y = cy * n; y < (cy + 1) * n; ++y) {
        const uint8_t* r = row(y);
        for (int x = cx * n; x < (cx + 1) * n; ++x) {
          lo = std::min<int>(lo, r[x]);
          hi = std::max<int>(hi, r[x]);
          sum += r[x];
        }
      }
      int value;
      if (mode == kReduceMaximum) {
        value = hi;
      } else if (mode == kReduceMinimum) {
        value = lo;
      } else {
        value = static_cast<int>(sum / cells);
      }
      out.at(cx, cy) = static_cast<uint8_t>(value);
    }
  }
  return out;
}

}  // namespace ridgel
