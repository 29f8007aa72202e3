// A template curve: one polyline of the template's store rasterised into a
// chain of at most 1000 unit-step points (CurvePoint, TemplateCurve records),
// and the operations on the link fields that the ridge comparison uses.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "features/template/template_records.h"

namespace ridgel {

// A neighbouring curve point: curve id and point index; -1 when unset.
struct CurveLink {
  int16_t curve = -1;
  int16_t index = -1;
};

// A point of a curve; every 16-bit field -1 and both flags 0 when fresh.
struct CurvePoint {
  int16_t x = -1;
  int16_t y = -1;
  int16_t curveId = -1;
  int16_t index = -1;
  CurveLink linkA;  // neighbouring curve point on one side
  CurveLink linkB;  // the same on the other side
  uint8_t hasLinkA = 0;
  uint8_t hasLinkB = 0;
  int16_t linkId = -1;     // curve id in the other template; -1 none
  int16_t linkIndex = -1;  // point index in that curve; -1 none
};

// A rasterised ridge curve. `count` points are in use, `points` holds
// exactly those (it grows up to kMaxPoints). Copyable by value.
struct TemplateCurve {
  static constexpr int kMaxPoints = 1000;

  // Rasterises the straight step from `from` to `to` into the curve: `from`,
  // the positions trunc(from + t (sin, cos) theta) for t = 1..length, then
  // `to`; a position already in the curve, or beyond kMaxPoints, is skipped.
  void appendSegment(const CurvePoint& from, const CurvePoint& to);
  // appendSegment over the store's consecutive points first..last.
  void fromPolyline(const PolylinePoint* store, int first, int last);
  // Appends p (index and curveId stamped); 0 when the curve is full or
  // holds a point at p's position, else 1.
  int addPoint(CurvePoint& p);

  // linkId and linkIndex of every point = -1.
  void resetLinks();
  // Clears linkId and linkIndex of the points whose linkId is `linkId`.
  void dropLinkId(int linkId);
  // Swaps link A and link B (with their flags) in every point.
  void reverse();
  // True unless i - r > 0 and i + r < count.
  bool windowOutside(int i, int r) const;
  // Points whose linkId and linkIndex are both set.
  int countLinkedPoints() const;
  // The linkIds of all points, without -1 and -10.
  void collectLinkIds(std::set<int>& ids) const;
  // Each linkId that at most n points carry loses those links.
  void pruneRareLinkIds(int n);
  // The curve ids of linkA / linkB of the points that have them.
  void collectNeighbourIds(std::set<int>& ids) const;

  // Points that are both counted and present.
  int used() const { return count < static_cast<int>(points.size()) ? count : static_cast<int>(points.size()); }

  int32_t id = 0;     // 1-based; curve i of a template has id i + 1
  int32_t count = 0;  // points in use
  std::vector<CurvePoint> points;

 private:
  // Appends a point at (x, y) carrying the given link fields, unless the
  // curve is full or already has the position.
  void appendUnique(CurvePoint p);
  bool hasPosition(int x, int y) const;
};

}  // namespace ridgel
