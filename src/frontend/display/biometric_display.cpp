// The biometric display: read the template, draw it, overlay the last match.
#include "frontend/display/biometric_display.h"

#include "features/template/rd_template.h"
#include "frontend/context/ridgel_context_base.h"
#include "frontend/display/rgb_canvas.h"
#include "frontend/display/template_drawing.h"

namespace ridgel {
namespace {

constexpr int kInvalidArgument = -5;
constexpr int kInvalidTemplate = -8;

}  // namespace

int displayTemplate(const DisplayColors& colors, RidgelContextBase* context,
                    const unsigned char* tpt, const unsigned char* grey, int width, int height,
                    int res, unsigned char* rgb) {
  // Mapping coordinates divides by the resolution, and a buffer of no
  // pixels has nothing to draw into.
  if (width <= 0 || height <= 0 || res <= 0) return kInvalidArgument;
  RdTemplate tpl;
  try {
    if (tpl.deserializa(tpt) == nullptr) return kInvalidTemplate;
  } catch (...) {
    return kInvalidTemplate;
  }
  RgbCanvas canvas(rgb, width, height);
  canvas.copyGrey(grey);
  TemplateDrawing drawing(canvas, res);
  drawing.drawTemplate(colors, tpl);
  if (context == nullptr) return 0;
  MatchedPairs match;
  const int result = context->lastMatch(&match);
  if (result != 0) return result;
  // The pairs index the template as the matcher held it: an oversized one
  // cut to its best minutiae. Every minutia is drawn already.
  if (match.matcherMinutiae > 0) tpl.mantemMinuciasDeMaiorQualidade(match.matcherMinutiae);
  drawing.drawMatches(colors, tpl, match);
  return 0;
}

}  // namespace ridgel
