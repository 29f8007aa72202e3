// The two-pass labelling shared by the 8- and 16-bit forms and by mask
// smoothing, on plain label arrays. Internal to the toolkit.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel {
namespace toolkit_detail {

// Labels the width x height pixels for which foreground(i) holds (row-major
// index i) into labels (final numbers 2, 3, ...; 0 for background and for
// pixels past a full table). Returns the number of components.
template <typename Foreground>
int32_t labelPixels(int32_t width, int32_t height, int32_t capacity, Foreground foreground,
                    std::vector<int32_t>& labels) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  labels.assign(count, 0);
  // Labels never exceed count + 2, so a larger table changes nothing.
  if (capacity < 0) capacity = 0;
  if (static_cast<size_t>(capacity) > count + 3) capacity = static_cast<int32_t>(count + 3);
  std::vector<int32_t> parent(static_cast<size_t>(capacity), 0);  // 0 = root
  auto root = [&parent](int32_t label) {
    while (parent[label] != 0) label = parent[label];
    return label;
  };
  int32_t next = 2;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (!foreground(i)) continue;
      if (next >= capacity - 1) continue;  // table full: background from here on
      const bool up = y > 0 && foreground(i - width);
      const bool left = x > 0 && foreground(i - 1);
      const int32_t a = up ? labels[i - width] : 0;
      const int32_t b = left ? labels[i - 1] : 0;
      if (a == 0 && b == 0) {
        labels[i] = next++;
      } else if (a == 0 || b == 0 || a == b) {
        labels[i] = a != 0 ? a : b;
      } else {
        const int32_t ra = root(a);
        const int32_t rb = root(b);
        if (ra < rb) parent[rb] = ra;
        if (rb < ra) parent[ra] = rb;
        labels[i] = a < b ? a : b;
      }
    }
  }
  // Links always point to a smaller label, so one ascending sweep numbers
  // the roots 2, 3, ... and gives every other label its root's number.
  std::vector<int32_t> number(static_cast<size_t>(next > 2 ? next : 2), 0);
  int32_t roots = 0;
  for (int32_t label = 2; label < next; ++label) {
    number[label] = parent[label] == 0 ? 2 + roots++ : number[parent[label]];
  }
  for (size_t i = 0; i < count; ++i) {
    if (labels[i] != 0) labels[i] = number[labels[i]];
  }
  return roots;
}

}  // namespace toolkit_detail
}  // namespace ridgel
