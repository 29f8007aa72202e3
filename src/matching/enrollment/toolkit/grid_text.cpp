// Text dumps of rasters and float matrices, for inspecting them by eye.
#include <cstdio>
#include <memory>

#include "matching/enrollment/toolkit/float_matrix.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {
namespace {

// Deleter for the unique_ptr below, so the file is closed on every early return.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Prints every cell row by row through print, with a newline after each row. Grid needs width,
// height and rows. Returns 0 on a null argument or when the file cannot be opened. Otherwise it
// returns 1 only if the final close succeeds.
template <typename Grid, typename Print>
int32_t writeGridText(const Grid* grid, const char* path, Print print) {
  if (grid == nullptr || path == nullptr) return 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "w"));
  if (!file) return 0;
  for (int32_t y = 0; y < grid->height; ++y) {
    for (int32_t x = 0; x < grid->width; ++x) print(file.get(), grid->rows[y][x]);
    std::fputc('\n', file.get());
  }
  // Releasing the file before closing it by hand keeps the deleter from closing it a second time.
  // It also lets a failed close, where buffered output is flushed, turn the result into 0.
  std::FILE* f = file.release();
  return std::fclose(f) == 0 ? 1 : 0;
}

}  // namespace

int32_t writeRasterText(const Raster* raster, const char* path) {
  // Each value goes in a field at least three wide, followed by a space.
  return writeGridText(raster, path, [](std::FILE* f, uint8_t v) { std::fprintf(f, "%3d ", v); });
}

int32_t writeRaster16Text(const Raster16* raster, const char* path) {
  return writeGridText(raster, path, [](std::FILE* f, int16_t v) { std::fprintf(f, "%3d ", v); });
}

int32_t writeFloatMatrixText(const FloatMatrix* matrix, const char* path) {
  // Each value is eight wide with four decimals.
  return writeGridText(matrix, path,
                       [](std::FILE* f, float v) { std::fprintf(f, "%8.4f ", static_cast<double>(v)); });
}

}  // namespace ridgel
