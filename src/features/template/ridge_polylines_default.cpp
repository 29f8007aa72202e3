// Stand-in for the ridge thinning until the ridge operations are built: the
// polyline store stays empty. The ridge module replaces this file with its
// own definition of converteCristasEmPolilinhas.
#include "features/template/rd_template.h"

namespace ridgel {

void RdTemplate::converteCristasEmPolilinhas() {
  pointCount = 0;
  polylineCount = 0;
}

}  // namespace ridgel
