// The extractor's operations on single minutiae and segments. Coordinates
// given and returned are relative to the work image: the extractor's offsets
// (centring shift or bounding-box minimum) are applied the same way in every
// operation.
#include "features/extract/rd_module_extract.h"

#include <cmath>
#include <cstdlib>

namespace ridgel {

int RdModuleExtract::getMinutiaRecord(int i, Minutia* out) const {
  // The record is copied as stored, in template coordinates, without removing the offsets the way
  // getMinutia does.
  if (i < 0 || i >= minutiaCount || out == nullptr) return kExtractBadTemplate;
  *out = minutiae[i];
  return kExtractOk;
}

int RdModuleExtract::getMinutia(int i, int* x, int* y, int* angle, int* type) const {
  if (i < 0 || i >= minutiaCount) return kExtractBadTemplate;
  // For example, a stored x of 160 with offsetX 150 is reported as 10. type goes through int8_t,
  // so stored values above 127 come out negative.
  const Minutia& m = minutiae[i];
  *x = m.x - offsetX_;
  *y = m.y - offsetY_;
  *angle = m.angle;
  *type = static_cast<int8_t>(m.type);
  return kExtractOk;
}

int RdModuleExtract::findMinutia(int x, int y, int r) const {
  // The point is widened to 64 bits so adding the offset cannot overflow. Because the test is
  // strict, r = 0 never matches and r = 1 matches only the exact position.
  const int64_t tx = int64_t{x} + offsetX_;
  const int64_t ty = int64_t{y} + offsetY_;
  for (int i = 0; i < minutiaCount; ++i) {
    if (std::llabs(minutiae[i].x - tx) < r && std::llabs(minutiae[i].y - ty) < r) return i;
  }
  return kExtractNothingNear;
}

int RdModuleExtract::addMinutia(int x, int y, int angle, int type) {
  Minutia m;
  // The offsets are added back and the sum is truncated to 16 bits. The curve link fields start at
  // 0.
  m.x = static_cast<int16_t>(x + offsetX_);
  m.y = static_cast<int16_t>(y + offsetY_);
  m.type = static_cast<uint8_t>(type);
  m.angle = static_cast<int16_t>(angle);
  m.curveIndex = 0;
  m.curvePoint = 0;
  return adicionaMinuciaExata(m);
}

int RdModuleExtract::addMinutiaRecord(const Minutia& record) {
  return adicionaMinuciaExata(record);
}

int RdModuleExtract::removeMinutia(int i) {
  if (i < 0 || i >= minutiaCount) return kExtractBadTemplate;
  removeMinucia(i);
  return kExtractOk;
}

int RdModuleExtract::getSegmentRecord(int i, Segment* out) const {
  if (i < 0 || i >= segmentCount || out == nullptr) return kExtractBadTemplate;
  *out = segments[i];
  return kExtractOk;
}

int RdModuleExtract::getSegment(int i, int* a, int* b, int* length, int* angle,
                                int* attribute) const {
  if (i < 0 || i >= segmentCount) return kExtractBadTemplate;
  const Segment& s = segments[i];
  *a = s.a;
  *b = s.b;
  *length = s.length;
  *angle = s.angle;
  *attribute = s.attribute;
  return kExtractOk;
}

int RdModuleExtract::addSegmentRecord(const Segment& record) {
  // OK is returned whatever adicionaSegmento does.
  adicionaSegmento(record);
  return kExtractOk;
}

int RdModuleExtract::findSegmentNear(int x, int y, int d) const {
  const int64_t px = int64_t{x} + offsetX_;
  const int64_t py = int64_t{y} + offsetY_;
  for (int i = 0; i < segmentCount; ++i) {
    const Segment& s = segments[i];
    // Segments whose end indices lie past the minutiae are skipped.
    if (s.a >= minutiaCount || s.b >= minutiaCount) continue;
    const Minutia& a = minutiae[s.a];
    const Minutia& b = minutiae[s.b];
    // A positive product means the point lies on the same side of both ends. For example, ends at
    // x 10 and 20 with px 25 give 15 * 5 > 0, so the segment is skipped.
    if ((px - a.x) * (px - b.x) > 0 || (py - a.y) * (py - b.y) > 0) continue;
    float distance;
    // Vertical and horizontal segments are handled apart, so the slope below never divides by
    // zero.
    if (a.x == b.x) {
      distance = static_cast<float>(std::llabs(px - a.x));
    } else if (a.y == b.y) {
      distance = static_cast<float>(std::llabs(py - a.y));
    } else {
      const float m = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
      // This is the perpendicular distance to the line through a and b. With a=(0,0), b=(10,10)
      // and the point (5,3), m is 1 and the distance is |5-3|/sqrt 2, about 1.41.
      distance = std::fabs(a.y - m * a.x + m * px - py) / std::sqrt(m * m + 1.0f);
    }
    if (distance < d) return i;
  }
  return kExtractNothingNear;
}

}  // namespace ridgel
