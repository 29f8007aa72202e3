// The rules that decide whether a pair of minutiae becomes a segment and how
// its length and undirected angle are computed.
#include <cmath>

#include "features/segments/segment_graph.h"
#include "features/template/rd_template.h"
#include "features/template/template_angles.h"

namespace ridgel {

bool isSingularPoint(uint8_t type) {
  return type == kMinutiaCore || type == kMinutiaDelta;
}

// An undirected angle is taken from atan2 in degrees (via kSegmentDegreesPerRadian), rounded, then
// mirrored because y grows downwards. A non-positive r gives -r and a positive r gives 180 - r.
// For example, (0,0) to (10,-10) gives r = -45 and so 45, while (0,0) to (10,10) gives r = 45 and
// so 135.
int anguloSegmentoEntre(int x1, int y1, int x2, int y2) {
  const int dy = y2 - y1;
  const int dx = x2 - x1;
  if (dy == 0) return 0;
  if (dx == 0) return 90;
  // Single precision first, then halves away from zero.
  const float degrees = static_cast<float>(std::atan2(double(dy), double(dx)) *
                                           kSegmentDegreesPerRadian);
  const int r = static_cast<int>(std::lround(degrees));
  const int angle = r <= 0 ? -r : 180 - r;
  // A nearly horizontal line with dx < 0 and dy < 0 rounds to r = -180, and this folds that 180
  // back to 0.
  return angle == 180 ? 0 : angle;
}

int terceiroVertice(int first, int second, int third, int avoidA, int avoidB, int avoidC) {
  auto usable = [&](int v) { return v != -1 && v != avoidA && v != avoidB && v != avoidC; };
  if (usable(first)) return first;
  if (usable(second)) return second;
  // third is returned without the test, so the result may be -1 or an avoided vertex.
  return third;
}

bool adicionaSegmentoEntre(RdTemplate& t, PairMatrix& matrix, int a, int b, uint8_t stage,
                           int64_t minDist2) {
  const Minutia& ma = t.minutiae[a];
  const Minutia& mb = t.minutiae[b];
  // Both checks come before any change, and the pair is marked only on success. A pair rejected
  // for its length stays unmarked, so a later stage with another minDist2 can still add it.
  if (isSingularPoint(ma.type) || isSingularPoint(mb.type)) return false;
  if (matrix.stage(a, b) != kStageNone) return false;

  // Coordinates reach -32768..32767, so squares need 64 bits.
  const int64_t dx = int64_t(mb.x) - ma.x;
  const int64_t dy = int64_t(mb.y) - ma.y;
  const int64_t d2 = dx * dx + dy * dy;
  if (d2 < minDist2 || d2 > kMaxSegmentLengthSquared) return false;

  Segment s;
  s.a = static_cast<uint16_t>(a);
  s.b = static_cast<uint16_t>(b);
  // Rounded to nearest: d2 = 250 gives 15.81 + 0.5, which is 16, and the largest allowed d2 of
  // 249999 gives 500.
  s.length = static_cast<int16_t>(std::sqrt(double(d2)) + 0.5);
  s.angle = static_cast<int16_t>(anguloSegmentoEntre(ma.x, ma.y, mb.x, mb.y));
  s.attribute = kSegmentAttributeNotComputed;
  t.adicionaSegmento(s);
  matrix.mark(a, b, stage);
  return true;
}

}  // namespace ridgel
