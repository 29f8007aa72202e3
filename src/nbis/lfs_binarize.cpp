// The binarisation-only pipeline.
#include "nbis/lfs_binarize.h"

#include "nbis/c_arrays.h"
#include "nbis/maps_and_binary.h"
#include "nbis/report.h"

namespace ridgel::nbis {

int lfs_binarize_V2(const unsigned char* idata, int iw, int ih, unsigned char** obdata, int* obw,
                    int* obh, const LFSPARMS* lfsparms) {
  ImageMaps maps;
  BinaryImage binary;
  // Errors from the map and binarisation stages are passed back unchanged, and none of the outputs
  // has been set.
  if (const int ret = gen_maps_and_binary(&maps, &binary, idata, iw, ih, *lfsparms)) return ret;
  // The pixels are copied into a malloc buffer the caller can free. The local BinaryImage is
  // released on return.
  unsigned char* out = malloc_copy(binary.pixels);
  if (out == nullptr) {
    lfs_report("ERROR : lfs_detect_minutiae_V2 : malloc : pdata\n");
    return -580;
  }
  *obdata = out;
  *obw = binary.width;
  *obh = binary.height;
  return 0;
}

}  // namespace ridgel::nbis
