// Placeholder for minutia detection until the scans are in place: it finds
// nothing and says so.
#include "nbis/detect_minutiae.h"

#include "nbis/report.h"

namespace ridgel::nbis {

int detect_minutiae_V2(MINUTIAE* /*minutiae*/, unsigned char* /*bdata*/, int /*iw*/, int /*ih*/,
                       const int* /*direction_map*/, const int* /*low_flow_map*/,
                       const int* /*high_curve_map*/, int /*mw*/, int /*mh*/,
                       const LFSPARMS& /*lfsparms*/) {
  lfs_report("ERROR : detect_minutiae_V2 : minutia detection is not available\n");
  return -1;
}

}  // namespace ridgel::nbis
