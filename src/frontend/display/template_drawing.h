// Draws a template's segments and minutiae, and the minutiae and segments of
// a match, over the grey image in an RGB canvas.
#pragma once

#include <cstdint>

#include "frontend/context/matched_pairs.h"
#include "frontend/display/display_colors.h"
#include "frontend/display/rgb_canvas.h"

namespace ridgel {

class RdTemplate;
struct Minutia;

// Template coordinates are pixels at 500 dpi; the drawing maps them to the
// image at `res` dots per inch (res > 0).
class TemplateDrawing {
 public:
  TemplateDrawing(RgbCanvas& canvas, int res) : canvas_(canvas), res_(res) {}

  // The image pixel of template coordinate v along an axis of `size`
  // pixels: v x res / 500, shifted back by the centre crop the contexts
  // apply to images larger than their 500 x 500 limits (half the excess).
  static int mapCoordinate(int v, int size, int res);

  // The template's segments, then its minutiae (cores and deltas too), in
  // the colours of `colors`; suppressed colours draw nothing.
  void drawTemplate(const DisplayColors& colors, const RdTemplate& tpl);
  // The matched segments and minutiae, whose indices name elements of the
  // first template of the comparison, over `tpl`. Indices outside `tpl`,
  // counts outside 0..4096 and a missing pair export draw nothing.
  void drawMatches(const DisplayColors& colors, const RdTemplate& tpl, const MatchedPairs& match);

  // A disc of radius res / 125 in `colour`; then, unless the direction
  // colour is suppressed, a line of res x 13 / 500 pixels along the angle
  // (counter-clockwise, y up the image) ending in a disc of radius res / 250,
  // and a circle of radius res / 125, in `direction`.
  void drawMinutia(const Minutia& m, int32_t colour, int32_t direction);

 private:
  void drawSegment(const RdTemplate& tpl, int index, int32_t colour);
  int mapX(int v) const { return mapCoordinate(v, canvas_.width(), res_); }
  int mapY(int v) const { return mapCoordinate(v, canvas_.height(), res_); }

  RgbCanvas& canvas_;
  int res_;
};

}  // namespace ridgel
