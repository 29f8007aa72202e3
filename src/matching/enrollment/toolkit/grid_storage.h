// Storage shared by the toolkit's 2-D records (Raster, Raster16, Raster32,
// FloatMatrix): all have width, height, a data array with rows back to back
// and an array of row pointers. Internal to the toolkit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {
namespace toolkit_detail {

inline bool validGridSize(int32_t width, int32_t height) {
  return width >= 0 && height >= 0 &&
         static_cast<int64_t>(width) * height <= kMaxRasterPixels;
}

template <typename Grid>
using ElementOf = std::remove_pointer_t<decltype(Grid::data)>;

// New grid with uninitialised elements, or null.
template <typename Grid>
Grid* newGrid(int32_t width, int32_t height) {
  using T = ElementOf<Grid>;
  if (!validGridSize(width, height)) return nullptr;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<Grid> grid(new (std::nothrow) Grid);
  std::unique_ptr<T[]> data(new (std::nothrow) T[count > 0 ? count : 1]);
  std::unique_ptr<T*[]> rows(new (std::nothrow) T*[height > 0 ? height : 1]);
  if (!grid || !data || !rows) return nullptr;
  for (int32_t y = 0; y < height; ++y) rows[y] = data.get() + static_cast<size_t>(y) * width;
  grid->width = width;
  grid->height = height;
  grid->data = data.release();
  grid->rows = rows.release();
  return grid.release();
}

template <typename Grid>
void freeGrid(Grid* grid) {
  if (grid == nullptr) return;
  delete[] grid->data;
  delete[] grid->rows;
  delete grid;
}

template <typename Grid>
size_t elementCount(const Grid& grid) {
  return static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height);
}

template <typename Grid>
bool sameSize(const Grid* a, const Grid* b) {
  return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height;
}

template <typename Grid>
Grid* cloneGrid(const Grid* source) {
  if (source == nullptr) return nullptr;
  Grid* copy = newGrid<Grid>(source->width, source->height);
  if (copy != nullptr && elementCount(*source) > 0) {
    std::memcpy(copy->data, source->data, elementCount(*source) * sizeof(*source->data));
  }
  return copy;
}

// Copies source with its top-left corner at (x, y), clipped to destination.
template <typename Grid>
int32_t pasteGrid(Grid* destination, const Grid* source, int32_t x, int32_t y) {
  if (destination == nullptr || source == nullptr) return 0;
  const int64_t x0 = x < 0 ? -static_cast<int64_t>(x) : 0;
  const int64_t y0 = y < 0 ? -static_cast<int64_t>(y) : 0;
  const int64_t x1 = std::min<int64_t>(source->width, static_cast<int64_t>(destination->width) - x);
  const int64_t y1 = std::min<int64_t>(source->height, static_cast<int64_t>(destination->height) - y);
  if (x0 >= x1) return 1;
  for (int64_t sy = y0; sy < y1; ++sy) {
    std::memcpy(destination->rows[sy + y] + (x0 + x), source->rows[sy] + x0,
                static_cast<size_t>(x1 - x0) * sizeof(*source->data));
  }
  return 1;
}

// Columns x0..x1-1 of rows y0..y1-1, or null unless the rectangle is inside.
template <typename Grid>
Grid* cropGrid(const Grid* source, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  if (source == nullptr || x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 > source->width ||
      y1 > source->height) {
    return nullptr;
  }
  Grid* out = newGrid<Grid>(x1 - x0, y1 - y0);
  if (out == nullptr) return nullptr;
  for (int32_t y = y0; y < y1; ++y) {
    if (x1 > x0) {
      std::memcpy(out->rows[y - y0], source->rows[y] + x0,
                  static_cast<size_t>(x1 - x0) * sizeof(*source->data));
    }
  }
  return out;
}

// out[x][y] = in[y][x].
template <typename Grid>
Grid* transposeGrid(const Grid* source) {
  if (source == nullptr) return nullptr;
  Grid* out = newGrid<Grid>(source->height, source->width);
  if (out == nullptr) return nullptr;
  for (int32_t y = 0; y < source->height; ++y) {
    for (int32_t x = 0; x < source->width; ++x) out->rows[x][y] = source->rows[y][x];
  }
  return out;
}

template <typename Grid>
struct GridDeleter {
  void operator()(Grid* grid) const { freeGrid(grid); }
};

// Owner of a toolkit record inside an operation, so early returns free it.
template <typename Grid>
using GridPtr = std::unique_ptr<Grid, GridDeleter<Grid>>;

}  // namespace toolkit_detail
}  // namespace ridgel
