// Stand-in for the segment graph until it is built: stored templates without
// segments load with none. The segment graph module replaces this file with
// its own definitions of these two members.
#include "features/template/rd_template.h"

namespace ridgel {

int RdTemplate::geraSegmentos(bool, bool, int, int) {
  segmentCount = 0;
  return 0;
}

int RdTemplate::geraSegmentosPadrao() { return geraSegmentos(true, true, 8, 4); }

}  // namespace ridgel
