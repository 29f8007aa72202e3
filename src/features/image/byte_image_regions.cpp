// ByteImage region operations: 4-connected labelling, the centroid of a
// value and ring sums around a pixel.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "features/image/byte_image.h"

namespace ridgel {

namespace {

// Entries of the label union table; label 0 means "no label" and label 1 is
// never given, so region labels run from 2 to kUnionCapacity - 2.
constexpr int kUnionCapacity = 10000;
constexpr int kFirstLabel = 2;
constexpr int kLastLabel = kUnionCapacity - 2;
// Largest region id a byte pixel can hold.
constexpr int kLastByteId = 255;
// Half size of the ringSum window (5 x 5).
constexpr int kRingWindowRadius = 2;

// Root of a label in the union table (parent 0 = root), compressing the path.
int32_t findRoot(std::vector<int32_t>& parent, int32_t label) {
  int32_t root = label;
  while (parent[root] != 0) root = parent[root];
  while (parent[label] != 0) {
    const int32_t next = parent[label];
    parent[label] = root;
    label = next;
  }
  return root;
}

}  // namespace

int ByteImage::labelComponents() {
  // Labels are kept in 32 bits so that regions past the 254th never share a
  // label with earlier ones.
  std::vector<int32_t> labels(pixels_.size(), 0);
  std::vector<int32_t> parent(kUnionCapacity, 0);
  int32_t nextLabel = kFirstLabel;

  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = row(y);
    int32_t* lab = labels.data() + static_cast<std::size_t>(y) * width_;
    const int32_t* up = y > 0 ? lab - width_ : nullptr;
    for (int x = 0; x < width_; ++x) {
      if (src[x] == 0) continue;
      const int32_t left = x > 0 ? lab[x - 1] : 0;
      const int32_t above = up != nullptr ? up[x] : 0;
      if (left != 0 && above != 0 && left != above) {
        const int32_t ra = findRoot(parent, left);
        const int32_t rb = findRoot(parent, above);
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        lab[x] = std::min(left, above);
      } else if (left != 0) {
        lab[x] = left;
      } else if (above != 0) {
        lab[x] = above;
      } else if (nextLabel <= kLastLabel) {
        lab[x] = nextLabel++;
      }
    }
  }

  // Consecutive ids for the roots, in increasing label order; every other
  // label takes its root's id (roots are always smaller than their members).
  std::vector<int32_t> ids(kUnionCapacity, 0);
  int regions = 0;
  for (int32_t label = kFirstLabel; label < nextLabel; ++label) {
    const int32_t root = findRoot(parent, label);
    if (root == label) {
      const int id = kFirstLabel + regions;
      if (id <= kLastByteId) {
        ids[label] = id;
        ++regions;
      }
    } else {
      ids[label] = ids[root];
    }
  }

  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    if (pixels_[i] != 0) pixels_[i] = static_cast<uint8_t>(ids[labels[i]]);
  }
  return regions;
}

bool ByteImage::centroidOfValue(uint8_t v, float& x, float& y) const {
  double sumX = 0.0;
  double sumY = 0.0;
  int64_t count = 0;
  for (int row_y = 0; row_y < height_; ++row_y) {
    const uint8_t* r = row(row_y);
    for (int col = 0; col < width_; ++col) {
      if (r[col] == v) {
        sumX += col;
        sumY += row_y;
        ++count;
      }
    }
  }
  if (count == 0) {
    x = -1.0f;
    y = -1.0f;
    return false;
  }
  x = static_cast<float>(sumX / static_cast<double>(count));
  y = static_cast<float>(sumY / static_cast<double>(count));
  return true;
}

int ByteImage::ringSum(int x, int y, int r) const {
  if (x < kRingWindowRadius || y < kRingWindowRadius || x >= width_ - kRingWindowRadius ||
      y >= height_ - kRingWindowRadius) {
    return 0;
  }
  int sum = 0;
  for (int dy = -kRingWindowRadius; dy <= kRingWindowRadius; ++dy) {
    const uint8_t* src = row(y + dy);
    for (int dx = -kRingWindowRadius; dx <= kRingWindowRadius; ++dx) {
      if (std::max(std::abs(dx), std::abs(dy)) == r) sum += src[x + dx];
    }
  }
  return sum;
}

}  // namespace ridgel
