// Stand-in for the segment graph until it is built: stored templates without
// segments load with none. The segment graph module replaces this file with
// its own definition of RdTemplate::geraSegmentos.
#include "features/template/rd_template.h"

namespace ridgel {

int RdTemplate::geraSegmentos(bool, bool, int, int) {
  segmentCount = 0;
  return 0;
}

}  // namespace ridgel
