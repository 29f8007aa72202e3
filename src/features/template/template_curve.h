// A template curve: one polyline of the template's store rasterised into a
// chain of at most 1000 unit-step points (CurvePoint, TemplateCurve records).
#pragma once

#include <cstdint>
#include <vector>

#include "features/template/template_records.h"

namespace ridgel {

// A point of a curve; every 16-bit field -1 and both flags 0 when fresh.
struct CurvePoint {
  int16_t x = -1;
  int16_t y = -1;
  int16_t curveId = -1;
  int16_t index = -1;
  int16_t linkACurve = -1;
  int16_t linkAIndex = -1;
  int16_t linkBCurve = -1;
  int16_t linkBIndex = -1;
  uint8_t hasLinkA = 0;
  uint8_t hasLinkB = 0;
  int16_t linkId = -1;     // curve id in the other template; -1 none
  int16_t linkIndex = -1;  // point index in that curve; -1 none
};

// A rasterised ridge curve. `points` always holds kMaxPoints fresh or used
// records; `count` of them are in use. Copyable by value.
struct TemplateCurve {
  static constexpr int kMaxPoints = 1000;

  TemplateCurve() : points(kMaxPoints) {}

  // Rasterises the store's points first..last into this curve. Defined by
  // the curve module.
  void fromPolyline(const PolylinePoint* store, int first, int last);

  int32_t id = 0;     // 1-based; curve i of a template has id i + 1
  int32_t count = 0;  // points in use
  std::vector<CurvePoint> points;
};

}  // namespace ridgel
