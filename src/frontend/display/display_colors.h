// The six process-wide colours of the biometric display.
#pragma once

#include <cstdint>

namespace ridgel {

// 0xRRGGBB colours; kDoNotDraw suppresses the element.
struct DisplayColors {
  static constexpr int32_t kDoNotDraw = 0x1FFFFFFF;

  int32_t minutiae = 0xFF0000;
  int32_t matchedMinutiae = 0xFF00FF;
  int32_t segments = 0x00FF00;
  int32_t matchedSegments = 0xFF00FF;
  int32_t directions = 0x0000FF;
  int32_t matchedDirections = 0xFF00FF;
};

// The process's colours. Not guarded: applications change colours while no
// other call runs.
DisplayColors& displayColors();

}  // namespace ridgel
