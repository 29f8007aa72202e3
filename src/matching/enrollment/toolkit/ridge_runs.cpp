// Ridge runs along rows and columns, and the block maps built from them.
#include <cstdlib>

#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {
namespace {

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// A rise is sought at most 19 pixels past the fall; runs must last 2..14 pixels, contrasts of 64
// or more are dropped, and a block needs more than 16 marks.
constexpr int32_t kRiseSearch = 19;
constexpr int32_t kShortestRun = 2;
constexpr int32_t kLongestRun = 14;
constexpr int32_t kMaxRunContrast = 64;
constexpr int32_t kForegroundMarks = 16;

// Calls run(s, e, fall, rise) for every accepted run of one row: a fall of
// at least drop from fall to fall + 3, a rise of at least drop from rise to
// rise + 3, and 2 <= e - s <= 14.
template <typename OnRun>
void scanRow(const uint8_t* p, int32_t width, int32_t drop, OnRun run) {
  int32_t x = 0;
  while (x < width - 3) {
    // A fall is a drop of at least drop levels across three pixels; with drop 20, p[x] = 200 and
    // p[x + 3] = 170 start a run.
    if (p[x] - p[x + 3] < drop) {
      ++x;
      continue;
    }
    const int32_t s = x + 3;
    int32_t y = x + 1;
    while (y <= x + kRiseSearch && y < width - 3 && p[y + 3] - p[y] < drop) ++y;
    // Example: a fall at x = 10 and a rise at y = 14 give s = 13 and e = 17, a run of 4; a search
    // reaching the row end runs to the last pixel.
    const int32_t e = y >= width - 3 ? width - 1 : y + 3;
    if (e - s >= kShortestRun && e - s <= kLongestRun) run(s, e, x, y < width - 3 ? y : width - 3);
    // y is at least x + 1, so the scan always advances, and the next fall is sought from the rise.
    x = y;
  }
}

Raster* emptyLike(const Raster* image) {
  Raster* out = newRaster(image->width, image->height);
  if (out != nullptr) fillRaster(out, 0);
  return out;
}

// op(image) applied to the rows, and to the columns through transposition.
template <typename Op>
bool rowsAndColumns(const Raster* image, int32_t drop, Op op, RasterPtr& rows, RasterPtr& columns) {
  // Column runs come from scanning the rows of the transposed image and transposing the result
  // back, so both outputs line up with image.
  RasterPtr transposed(transposeRaster(image));
  if (!transposed) return false;
  rows.reset(op(image, drop));
  RasterPtr columnsTransposed(op(transposed.get(), drop));
  if (!rows || !columnsTransposed) return false;
  columns.reset(transposeRaster(columnsTransposed.get()));
  return static_cast<bool>(columns);
}

// Rounds up, so a partial block at the right or bottom edge counts as a whole block.
int32_t blocksAcross(int32_t pixels) { return (pixels + kForegroundBlockSize - 1) / kForegroundBlockSize; }

}  // namespace

Raster* ridgeRuns(const Raster* image, int32_t drop) {
  if (image == nullptr) return nullptr;
  Raster* out = emptyLike(image);
  if (out == nullptr) return nullptr;
  for (int32_t row = 0; row < image->height; ++row) {
    uint8_t* marks = out->rows[row];
    scanRow(image->rows[row], image->width, drop, [marks](int32_t s, int32_t e, int32_t, int32_t) {
      for (int32_t i = s; i <= e; ++i) marks[i] = 1;
    });
  }
  return out;
}

Raster* contrastRuns(const Raster* image, int32_t drop) {
  if (image == nullptr) return nullptr;
  Raster* out = emptyLike(image);
  if (out == nullptr) return nullptr;
  for (int32_t row = 0; row < image->height; ++row) {
    const uint8_t* p = image->rows[row];
    uint8_t* centres = out->rows[row];
    scanRow(p, image->width, drop, [p, centres](int32_t s, int32_t e, int32_t fall, int32_t rise) {
      const int32_t contrast = std::abs(p[fall] - p[rise]);
      // Only the run's centre pixel gets the fall-to-rise contrast; contrasts of 64 and more leave
      // 0 there.
      centres[(s + e) / 2] = static_cast<uint8_t>(contrast < kMaxRunContrast ? contrast : 0);
    });
  }
  return out;
}

Raster* foregroundBlocks(const Raster* image, int32_t drop) {
  if (image == nullptr) return nullptr;
  RasterPtr rows, columns;
  if (!rowsAndColumns(image, drop, ridgeRuns, rows, columns)) return nullptr;
  RasterPtr blocks(newRaster(blocksAcross(image->width), blocksAcross(image->height)));
  RasterPtr ones(newRaster(3, 3));
  if (!blocks || !ones) return nullptr;
  fillRaster(ones.get(), 1);
  for (int32_t by = 0; by < blocks->height; ++by) {
    for (int32_t bx = 0; bx < blocks->width; ++bx) {
      int32_t marks = 0;
      for (int32_t y = by * kForegroundBlockSize; y < (by + 1) * kForegroundBlockSize && y < image->height; ++y) {
        for (int32_t x = bx * kForegroundBlockSize; x < (bx + 1) * kForegroundBlockSize && x < image->width; ++x) {
          // Each pixel adds 0, 1 or 2, one for each direction whose run covers it.
          marks += rows->rows[y][x] + columns->rows[y][x];
        }
      }
      blocks->rows[by][bx] = marks > kForegroundMarks ? 1 : 0;
    }
  }
  // The thresholded blocks go through dilateRaster with a 3 x 3 raster of ones before they are
  // returned.
  if (!dilateRaster(blocks.get(), ones.get())) return nullptr;
  return blocks.release();
}

Raster* contrastBlocks(const Raster* image, int32_t drop) {
  if (image == nullptr) return nullptr;
  RasterPtr rows, columns;
  if (!rowsAndColumns(image, drop, contrastRuns, rows, columns)) return nullptr;
  Raster* blocks = newRaster(blocksAcross(image->width), blocksAcross(image->height));
  if (blocks == nullptr) return nullptr;
  for (int32_t by = 0; by < blocks->height; ++by) {
    for (int32_t bx = 0; bx < blocks->width; ++bx) {
      int32_t sum = 0;
      int32_t count = 0;
      for (int32_t y = by * kForegroundBlockSize; y < (by + 1) * kForegroundBlockSize && y < image->height; ++y) {
        for (int32_t x = bx * kForegroundBlockSize; x < (bx + 1) * kForegroundBlockSize && x < image->width; ++x) {
          const int32_t r = rows->rows[y][x];
          const int32_t c = columns->rows[y][x];
          // Pixels with no run centre in either direction stay out of the mean; where both
          // directions have one, the larger contrast counts.
          if (r == 0 && c == 0) continue;
          sum += r > c ? r : c;
          ++count;
        }
      }
      int32_t level = 0;
      // Half of the mean plus 0.5, truncated and capped at 9: a mean of 11 gives 5.75, so level 5,
      // and a mean of 30 gives 15, capped to 9.
      if (count > 0) level = static_cast<int32_t>((static_cast<double>(sum) / count + 0.5) * 0.5);
      blocks->rows[by][bx] = static_cast<uint8_t>(level > 9 ? 9 : level);
    }
  }
  return blocks;
}

}  // namespace ridgel
