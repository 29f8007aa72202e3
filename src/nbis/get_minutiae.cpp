// get_minutiae: the whole detector, with NBIS's interface.
#include "nbis/get_minutiae.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "nbis/c_arrays.h"
#include "nbis/detect_minutiae.h"
#include "nbis/maps_and_binary.h"
#include "nbis/minutia_quality.h"
#include "nbis/remove_false_minutia.h"
#include "nbis/report.h"
#include "nbis/ridge_counts.h"

namespace ridgel::nbis {

namespace {

// Lets the list go through free_minutiae on every early error return below.
struct MinutiaeDeleter {
  void operator()(MINUTIAE* m) const { free_minutiae(m); }
};
using MinutiaeOwner = std::unique_ptr<MINUTIAE, MinutiaeDeleter>;

// The detection road up to the final list: maps and binary image, then
// detection, removal and ridge counts on the internal binary image.
int detect_and_prune(MinutiaeOwner* out, ImageMaps* maps, BinaryImage* binary,
                     const unsigned char* idata, int iw, int ih, const LFSPARMS& lfsparms) {
  // A non-zero code from the maps step is passed on unchanged; maps and binary stay in the
  // caller's objects.
  if (const int ret = gen_maps_and_binary(maps, binary, idata, iw, ih, lfsparms)) return ret;

  // 0/255 to the internal 1 = ridge, 0 = valley.
  for (unsigned char& p : binary->pixels) p = p >= 1 ? 0 : 1;

  // The list is wrapped at once, so a failure in any later step frees it.
  MINUTIAE* raw = nullptr;
  if (const int ret = alloc_minutiae(&raw, kMaxMinutiae)) return ret;
  MinutiaeOwner minutiae(raw);
  unsigned char* bdata = binary->pixels.data();
  const int mw = maps->mw;
  const int mh = maps->mh;
  // Detection, false-minutia removal and ridge counting run in this order on the same 1/0 image;
  // removal takes the detected list, and ridge counts are taken for the minutiae that remain.
  int ret = detect_minutiae_V2(minutiae.get(), bdata, iw, ih, maps->direction_map.data(),
                               maps->low_flow_map.data(), maps->high_curve_map.data(), mw, mh,
                               lfsparms);
  if (ret) return ret;
  ret = remove_false_minutia_V2(minutiae.get(), bdata, iw, ih, maps->direction_map.data(),
                                maps->low_flow_map.data(), maps->high_curve_map.data(), mw, mh,
                                lfsparms);
  if (ret) return ret;
  ret = count_minutiae_ridges(minutiae.get(), bdata, iw, ih, lfsparms);
  if (ret) return ret;

  // Back to 0 = ridge, 255 = valley.
  for (unsigned char& p : binary->pixels) p = p >= 1 ? 0 : 255;
  *out = std::move(minutiae);
  // Only this success path converts the image back and hands over the list; on error out is left
  // as it was.
  return 0;
}

int run(MINUTIAE** ominutiae, int** oquality_map, int** odirection_map, int** olow_contrast_map,
        int** olow_flow_map, int** ohigh_curve_map, int* omap_w, int* omap_h,
        unsigned char** obdata, int* obw, int* obh, int* obd, const unsigned char* idata, int iw,
        int ih, int id, double ppmm, const LFSPARMS& lfsparms) {
  MinutiaeOwner minutiae;
  ImageMaps maps;
  BinaryImage binary;
  // maps and binary are locals, released when run returns.
  if (const int ret = detect_and_prune(&minutiae, &maps, &binary, idata, iw, ih, lfsparms)) {
    return ret;
  }
  std::vector<int> quality_map;
  // The quality map is built from the direction, low contrast, low flow and high curvature maps,
  // then used with the grey image to score each minutia.
  gen_quality_map(&quality_map, maps.direction_map.data(), maps.low_contrast_map.data(),
                  maps.low_flow_map.data(), maps.high_curve_map.data(), maps.mw, maps.mh);
  if (const int ret = combined_minutia_quality(minutiae.get(), quality_map.data(), maps.mw,
                                               maps.mh, lfsparms.blocksize, idata, iw, ih, id,
                                               ppmm)) {
    return ret;
  }

  // Hand everything out as malloc arrays, or nothing.
  int* qmap = malloc_copy(quality_map);
  int* dmap = malloc_copy(maps.direction_map);
  int* lcmap = malloc_copy(maps.low_contrast_map);
  int* lfmap = malloc_copy(maps.low_flow_map);
  int* hcmap = malloc_copy(maps.high_curve_map);
  unsigned char* bdata = malloc_copy(binary.pixels);
  // On any failed copy all six are freed; std::free on a null pointer does nothing, so freeing
  // ones never obtained is harmless. The list is still released by its owner.
  if (!qmap || !dmap || !lcmap || !lfmap || !hcmap || !bdata) {
    std::free(qmap);
    std::free(dmap);
    std::free(lcmap);
    std::free(lfmap);
    std::free(hcmap);
    std::free(bdata);
    lfs_report("ERROR : gen_quality_map : malloc : QualMap\n");
    return -2;
  }
  *ominutiae = minutiae.release();
  *oquality_map = qmap;
  *odirection_map = dmap;
  *olow_contrast_map = lcmap;
  *olow_flow_map = lfmap;
  *ohigh_curve_map = hcmap;
  *omap_w = maps.mw;
  *omap_h = maps.mh;
  *obdata = bdata;
  *obw = binary.width;
  *obh = binary.height;
  *obd = id;
  return 0;
}

}  // namespace

int get_minutiae(MINUTIAE** ominutiae, int** oquality_map, int** odirection_map,
                 int** olow_contrast_map, int** olow_flow_map, int** ohigh_curve_map,
                 int* omap_w, int* omap_h, unsigned char** obdata, int* obw, int* obh, int* obd,
                 const unsigned char* idata, int iw, int ih, int id, double ppmm,
                 const LFSPARMS* lfsparms) {
  // Only 8-bit images are accepted; nothing is allocated before this check.
  if (id != 8) {
    lfs_report("ERROR : get_minutiae : input image pixel ");
    lfs_report("depth = %d != 8.\n", id);
    return -2;
  }
  // A bad_alloc thrown anywhere in run becomes -580; run's locals and the list owner are released
  // while the exception unwinds.
  try {
    return run(ominutiae, oquality_map, odirection_map, olow_contrast_map, olow_flow_map,
               ohigh_curve_map, omap_w, omap_h, obdata, obw, obh, obd, idata, iw, ih, id, ppmm,
               *lfsparms);
  } catch (const std::bad_alloc&) {
    // A working buffer of the maps or the binarisation could not be had.
    lfs_report("ERROR : lfs_detect_minutiae_V2 : malloc : pdata\n");
    return -580;
  }
}

}  // namespace ridgel::nbis
