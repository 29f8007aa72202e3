// The biometric display exports.
#include "ridgel/ridgel.h"

#include "frontend/c_api_frame.h"
#include "frontend/context/context_table.h"
#include "frontend/display/biometric_display.h"
#include "frontend/display/display_colors.h"

extern "C" {

RD_EXPORT int RdBiometricDisplayRaw(const unsigned char* tpt, const unsigned char* raw,
                                    int width, int height, int res, unsigned char* rgb,
                                    int context) {
  if (!ridgel::contextTable().initialized()) return RD_ERROR_NOT_INITIALIZED;
  // Only pointers are checked; width, height and res go to displayTemplate unchecked.
  if (tpt == nullptr || raw == nullptr || rgb == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    // One snapshot of the colours is taken per call and used for the whole drawing.
    const ridgel::DisplayColors colors = ridgel::displayColors().load();
    // Id -1 draws without a context; any other id goes through callOnContext.
    if (context == -1) {
      return ridgel::displayTemplate(colors, nullptr, tpt, raw, width, height, res, rgb);
    }
    return ridgel::callOnContext(context, [&](ridgel::RidgelContextBase& c) {
      return ridgel::displayTemplate(colors, &c, tpt, raw, width, height, res, rgb);
    });
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdSetBiometricDisplayColors(int minutiae, int matchedMinutiae, int segments,
                                          int matchedSegments, int directions,
                                          int matchedDirections) {
  // This needs no initialised library. All six colours are stored together, the values are not
  // range checked, and the result is always RD_OK.
  ridgel::DisplayColors colors;
  colors.minutiae = minutiae;
  colors.matchedMinutiae = matchedMinutiae;
  colors.segments = segments;
  colors.matchedSegments = matchedSegments;
  colors.directions = directions;
  colors.matchedDirections = matchedDirections;
  ridgel::displayColors().store(colors);
  return RD_OK;
}

}  // extern "C"
