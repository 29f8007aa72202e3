// The process-wide display colours, with their defaults.
#include "frontend/display/display_colors.h"

namespace ridgel {

DisplayColors& displayColors() {
  static DisplayColors colors;
  return colors;
}

}  // namespace ridgel
