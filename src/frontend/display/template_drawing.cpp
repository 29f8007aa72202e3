// The drawing of a template and of a match over the grey image.
#include "frontend/display/template_drawing.h"

#include <algorithm>
#include <cmath>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// Template coordinates are pixels at this resolution, so mapCoordinate and the minutia sizes scale
// by res / 500.
constexpr int kTemplateDpi = 500;
constexpr double kPi = 3.1415926535;
// Far enough outside any image that clipping hides it, small enough that
// the drawing's sums stay inside int.
constexpr int64_t kFarOutside = int64_t{1} << 29;

}  // namespace

// Example: v = 100, res = 500, size = 800 gives p = 100; 800 x 500 / 500 = 800 > 500, so p += 400
// - 250, giving 250. With res = 1000 and size = 600, p = 200 and 300 is not above 500, so no
// shift.
int TemplateDrawing::mapCoordinate(int v, int size, int res) {
  // The product is formed in 64 bits so that v x res cannot overflow int.
  int64_t p = static_cast<int64_t>(v) * res / kTemplateDpi;
  // The image size is converted to 500 dpi pixels; only an axis longer than 500 of them was
  // cropped.
  if (static_cast<int64_t>(size) * kTemplateDpi / res > kTemplateDpi) {
    p += size / 2 - res / 2;
  }
  // The clamp keeps cx plus the direction length, and the drawing's other sums, inside int; the
  // canvas then clips points this far out.
  return static_cast<int>(std::clamp(p, -kFarOutside, kFarOutside));
}

void TemplateDrawing::drawMinutia(const Minutia& m, int32_t colour, int32_t direction) {
  const int cx = mapX(m.x);
  const int cy = mapY(m.y);
  // At 500 dpi this gives a radius of 4 pixels.
  const int r = res_ / 125;
  if (DisplayColors::drawn(colour)) canvas_.fillDisc(cx, cy, r, colour);
  if (!DisplayColors::drawn(direction)) return;
  const double a = m.angle * kPi / 180.0;
  // At 500 dpi the direction line is 13 pixels long.
  const int length = static_cast<int>(static_cast<int64_t>(res_) * 13 / kTemplateDpi);
  const int ex = cx + roundHalfUpTruncated(std::cos(a) * length);
  // The sine is subtracted because image rows grow downward, so a positive angle points up the
  // image.
  const int ey = cy - roundHalfUpTruncated(std::sin(a) * length);
  canvas_.drawLine(cx, cy, ex, ey, direction);
  canvas_.fillDisc(ex, ey, res_ / 250, direction);
  // The circle has the same radius as the disc drawn first, so it rings the disc's rim in the
  // direction colour.
  canvas_.drawCircle(cx, cy, r, direction);
}

void TemplateDrawing::drawSegment(const RdTemplate& tpl, int index, int32_t colour) {
  if (index < 0 || index >= tpl.segmentCount) return;
  const Segment& s = tpl.segments[index];
  // A segment whose end names a minutia at or beyond minutiaCount is skipped rather than read.
  if (s.a >= tpl.minutiaCount || s.b >= tpl.minutiaCount) return;
  const Minutia& a = tpl.minutiae[s.a];
  const Minutia& b = tpl.minutiae[s.b];
  canvas_.drawLine(mapX(a.x), mapY(a.y), mapX(b.x), mapY(b.y), colour);
}

void TemplateDrawing::drawTemplate(const DisplayColors& colors, const RdTemplate& tpl) {
  // Segments go first, so minutiae drawn afterwards lie over them.
  if (DisplayColors::drawn(colors.segments)) {
    for (int i = 0; i < tpl.segmentCount; ++i) drawSegment(tpl, i, colors.segments);
  }
  // The loop runs when either colour is drawn; drawMinutia checks the two colours separately.
  if (DisplayColors::drawn(colors.minutiae) || DisplayColors::drawn(colors.directions)) {
    for (int i = 0; i < tpl.minutiaCount; ++i) {
      drawMinutia(tpl.minutiae[i], colors.minutiae, colors.directions);
    }
  }
}

void TemplateDrawing::drawMatches(const DisplayColors& colors, const RdTemplate& tpl,
                                  const MatchedPairs& match) {
  if (match.pairs == nullptr) return;
  // A count from the pair export is trusted only within 0..kParesMaximos; outside that the whole
  // group is skipped.
  const auto validCount = [](int32_t n) { return n >= 0 && n <= ParesCorrespondentes::kParesMaximos; };
  if (DisplayColors::drawn(colors.matchedSegments) && validCount(match.segments)) {
    // Each index is checked again in drawSegment against this template's segment count.
    const int32_t* indices = match.pairs->segmentosReferencia();
    for (int32_t i = 0; i < match.segments; ++i) drawSegment(tpl, indices[i], colors.matchedSegments);
  }
  if ((DisplayColors::drawn(colors.matchedMinutiae) || DisplayColors::drawn(colors.matchedDirections)) &&
      validCount(match.minutiae)) {
    const int32_t* indices = match.pairs->minuciasReferencia();
    for (int32_t i = 0; i < match.minutiae; ++i) {
      const int32_t k = indices[i];
      // An index outside this template is skipped, and the remaining pairs are still drawn.
      if (k < 0 || k >= tpl.minutiaCount) continue;
      drawMinutia(tpl.minutiae[k], colors.matchedMinutiae, colors.matchedDirections);
    }
  }
}

}  // namespace ridgel
