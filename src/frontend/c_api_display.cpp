// The biometric display exports.
#include "ridgel/ridgel.h"

#include "frontend/c_api_frame.h"
#include "frontend/context/context_table.h"
#include "frontend/display/display_colors.h"

namespace {

// Draws the template over the image into rgb, with the last match of
// context when one is given. Not available yet: the template formats and
// the matcher session it reads are built separately.
int displayTemplate(const ridgel::DisplayColors&, ridgel::RidgelContextBase*,
                    const unsigned char*, const unsigned char*, int, int, int, unsigned char*) {
  return RD_ERROR_UNEXPECTED;
}

}  // namespace

extern "C" {

RD_EXPORT int RdBiometricDisplayRaw(const unsigned char* tpt, const unsigned char* raw,
                                    int width, int height, int res, unsigned char* rgb,
                                    int context) {
  if (!ridgel::contextTable().initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (tpt == nullptr || raw == nullptr || rgb == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    const ridgel::DisplayColors& colors = ridgel::displayColors();
    if (context == -1) {
      return displayTemplate(colors, nullptr, tpt, raw, width, height, res, rgb);
    }
    return ridgel::callOnContext(context, [&](ridgel::RidgelContextBase& c) {
      return displayTemplate(colors, &c, tpt, raw, width, height, res, rgb);
    });
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdSetBiometricDisplayColors(int minutiae, int matchedMinutiae, int segments,
                                          int matchedSegments, int directions,
                                          int matchedDirections) {
  ridgel::DisplayColors& colors = ridgel::displayColors();
  colors.minutiae = minutiae;
  colors.matchedMinutiae = matchedMinutiae;
  colors.segments = segments;
  colors.matchedSegments = matchedSegments;
  colors.directions = directions;
  colors.matchedDirections = matchedDirections;
  return RD_OK;
}

}  // extern "C"
