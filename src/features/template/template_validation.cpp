// RdTemplate validation and comparison of minutiae, segments and templates.
#include <cmath>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

constexpr int kCodeX = 0;
constexpr int kCodeY = 1;
constexpr int kCodeAngle = 2;
constexpr int kCodeSegmentA = 3;
constexpr int kCodeSegmentB = 4;
constexpr int kCodeSegmentAngle = 5;
constexpr int kCodeSegmentLength = 6;

// Always returns false, so callers can return report(...) directly. A null output pointer is
// simply skipped.
bool report(int* code, int* value, int c, int v) {
  if (code != nullptr) *code = c;
  if (value != nullptr) *value = v;
  return false;
}

}  // namespace

bool RdTemplate::valida(int* code, int* value) const {
  for (int i = 0; i < minutiaCount; ++i) {
    const Minutia& m = minutiae[i];
    // The checks run in the order angle, x, y, and the first failing value is reported. The upper
    // bounds here are inclusive.
    if (m.angle > 359) return report(code, value, kCodeAngle, m.angle);
    if (m.x < 0 || m.x > limits.maxX) return report(code, value, kCodeX, m.x);
    if (m.y < 0 || m.y > limits.maxY) return report(code, value, kCodeY, m.y);
  }
  const double mx = limits.maxX, my = limits.maxY;
  // The frame diagonal is the longest length allowed: 500 by 500 gives 707, and 640 by 640 gives
  // 905.
  const int diagonal = static_cast<int>(std::lround(std::sqrt(mx * mx + my * my)));
  for (int k = 0; k < segmentCount; ++k) {
    const Segment& s = segments[k];
    if (s.length < 0 || s.length > diagonal) return report(code, value, kCodeSegmentLength, s.length);
    if (s.angle > 179) return report(code, value, kCodeSegmentAngle, s.angle);
    // b is checked before a, so a segment with both endpoints bad reports b.
    if (s.b >= minutiaCount) return report(code, value, kCodeSegmentB, s.b);
    if (s.a >= minutiaCount) return report(code, value, kCodeSegmentA, s.a);
  }
  return true;
}

bool RdTemplate::validaResumo() const { return valida(nullptr, nullptr); }

bool RdTemplate::minuciasIguais(const Minutia& a, const Minutia& b) {
  // Record quality, the curve links and the reserved bytes do not take part in the comparison.
  return a.x == b.x && a.y == b.y && a.type == b.type && a.angle == b.angle;
}

bool RdTemplate::segmentosIguais(const Segment& a, const Segment& b) {
  return a.a == b.a && a.b == b.b && a.angle == b.angle && a.length == b.length &&
         a.attribute == b.attribute;
}

bool RdTemplate::templatesIguais(const RdTemplate& other) const {
  // The comparison is element by element and in order, so the same minutiae stored in a different
  // order do not compare equal.
  if (minutiaCount != other.minutiaCount || segmentCount != other.segmentCount) return false;
  for (int i = 0; i < minutiaCount; ++i) {
    if (!minuciasIguais(minutiae[i], other.minutiae[i])) return false;
  }
  for (int k = 0; k < segmentCount; ++k) {
    if (!segmentosIguais(segments[k], other.segments[k])) return false;
  }
  return true;
}

}  // namespace ridgel
