// The process-wide display colours under a mutex.
#include "frontend/display/display_colors.h"

namespace ridgel {

DisplayColors SharedDisplayColors::load() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return colors_;
}

void SharedDisplayColors::store(const DisplayColors& colors) {
  const std::lock_guard<std::mutex> lock(mutex_);
  colors_ = colors;
}

SharedDisplayColors& displayColors() {
  static SharedDisplayColors colors;
  return colors;
}

}  // namespace ridgel
