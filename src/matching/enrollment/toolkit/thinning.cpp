// Hit-or-miss thinning of two-level rasters.
#include "matching/enrollment/toolkit/grid_storage.h"
#include "matching/enrollment/toolkit/neighbourhood.h"

namespace ridgel {
namespace {

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// Cells are row-major. In the templates below, 1 must be foreground, 0 must be background and 2 is
// ignored, since hitOrMissStep reads only 0 and 1.
RasterPtr templateOf(const int32_t (&cells)[9]) {
  return RasterPtr(rasterFromInts(cells, 3, 3));
}

}  // namespace

int32_t hitOrMissStep(Raster* raster, const Raster* templ, Raster* work) {
  if (raster == nullptr || templ == nullptr || templ->width != 3 || templ->height != 3 ||
      !toolkit_detail::sameSize(raster, static_cast<const Raster*>(work))) {
    return 0;
  }
  int32_t changed = 0;
  // Border pixels are never tested, so their work values stay as thinRaster filled them.
  for (int32_t y = 1; y + 1 < raster->height; ++y) {
    for (int32_t x = 1; x + 1 < raster->width; ++x) {
      const int32_t v = raster->rows[y][x];
      if (v == 0) continue;
      int32_t hi = -1;   // largest pixel under a background cell
      int32_t lo = 255;  // smallest pixel under a foreground cell
      // The scan stops as soon as a background cell sees a nonzero pixel or a foreground cell sees
      // a pixel below 255. For a raster of 0 and 255 that is the first mismatch.
      for (int32_t i = 0; i < 9 && hi <= 0 && lo >= 255; ++i) {
        const int32_t cell = templ->rows[i / 3][i % 3];
        const int32_t p = raster->rows[y + i / 3 - 1][x + i % 3 - 1];
        if (cell == 0 && p > hi) hi = p;
        if (cell == 1 && p < lo) lo = p;
      }
      // A match needs at least one background cell (hi >= 0), every background pixel below this
      // pixel and every foreground pixel at or above it. The pixel then takes the largest
      // background value, which is 0 in a 0/255 raster.
      if (hi >= 0 && hi < v && lo >= v) {
        // Decisions go to work rather than raster, so every test in this pass reads the pixels as
        // they were before it.
        work->rows[y][x] = static_cast<uint8_t>(hi);
        changed = 1;
      } else {
        work->rows[y][x] = static_cast<uint8_t>(v);
      }
    }
  }
  copyRaster(raster, work);
  return changed;
}

int32_t rotateTemplate90(Raster* templ) {
  if (templ == nullptr || templ->width != templ->height) return 0;
  RasterPtr old(cloneRaster(templ));
  if (!old) return 0;
  const int32_t n = templ->width;
  for (int32_t y = 0; y < n; ++y) {
    // Setting new[y][x] to old[x][n-1-y] is a quarter turn counter-clockwise, so four calls
    // restore the template.
    for (int32_t x = 0; x < n; ++x) templ->rows[y][x] = old->rows[x][n - 1 - y];
  }
  return 1;
}

int32_t thinRaster(Raster* raster, int32_t passes) {
  if (raster == nullptr || passes < 0) return 0;
  RasterPtr work(newRaster(raster->width, raster->height));
  RasterPtr a = templateOf({0, 0, 0, 2, 1, 2, 1, 1, 1});
  RasterPtr b = templateOf({2, 0, 0, 1, 1, 0, 1, 1, 2});
  RasterPtr s1 = templateOf({2, 1, 2, 0, 1, 0, 0, 0, 0});
  RasterPtr s2 = templateOf({0, 2, 1, 0, 1, 2, 0, 0, 0});
  if (!work || !a || !b || !s1 || !s2) return 0;
  fillRaster(work.get(), 0);
  // One pass with each template of the pair, then both turned by 90 degrees.
  auto round = [&](Raster* first, Raster* second) {
    hitOrMissStep(raster, first, work.get());
    hitOrMissStep(raster, second, work.get());
    rotateTemplate90(first);
    rotateTemplate90(second);
  };
  // Rounds come in fours, so each pass tries all four orientations and leaves the templates as
  // they started. With passes = 0 the two closing sweeps still run.
  for (int64_t i = 0; i < 4 * static_cast<int64_t>(passes); ++i) round(a.get(), b.get());
  for (int32_t i = 0; i < 4; ++i) round(s1.get(), s2.get());
  for (int32_t i = 0; i < 4; ++i) round(a.get(), b.get());
  return 1;
}

}  // namespace ridgel
