// The ridge skeleton records kept by a template: RidgePoint and Ridge (plain
// data), the operations the ridge tracer uses on them, and the thinning of a
// ridge into the few points of a polyline.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "features/template/template_records.h"

namespace ridgel {

// A neighbouring point as a ridge point records it.
struct RidgeLink {
  int16_t x = -1;
  int16_t y = -1;
  int16_t ridgeId = -1;
  int16_t index = -1;
  int16_t directionBin = -1;
};

// One point of a traced ridge; every field -1 and both flags 0 when fresh.
struct RidgePoint {
  int16_t x = -1;
  int16_t y = -1;
  int16_t tag = -1;
  int16_t ridgeId = -1;
  int16_t index = -1;
  // Direction at the point as its writer gives it: degrees 0..179 from the
  // ridge map, or the class 0..15 (11.25 degrees each) from appendSegment.
  int16_t directionBin = -1;
  int16_t direction = -1;  // degrees, written by appendSegment
  RidgeLink linkA;
  RidgeLink linkB;
  uint8_t hasLinkA = 0;
  uint8_t hasLinkB = 0;
  int16_t linkId = -1;     // id of a corresponding ridge; -1 none
  int16_t linkIndex = -1;  // index of the corresponding point there; -1 none
};

// Resets every field of p to -1 and both flags to 0.
void initPoint(RidgePoint& p);

// A chain of ridge points one pixel apart. Copyable by value; the points
// grow as they are added (nothing is reserved up front).
struct Ridge {
  // Point i, or null when i is not a valid index.
  RidgePoint* point(int i);
  const RidgePoint* point(int i) const;
  // Appends p with index = point count, ridgeId = id, and the previous
  // point's directionBin when p's is -1. 0 (nothing changed) when a point at
  // p's position is already in the ridge, else 1.
  int addPoint(RidgePoint p);

  bool isValidIndex(int i) const { return i >= 0 && i < static_cast<int>(points.size()); }
  bool containsPosition(int x, int y) const { return indexOfPosition(x, y) >= 0; }
  // Index of the first point at (x, y), or -1.
  int indexOfPosition(int x, int y) const;
  // True unless i - r > 0 and i + r < point count.
  bool windowOutside(int i, int r) const;

  // Swaps link A and link B (with their flags) of every point.
  void reverse();
  // Clears linkId and linkIndex of the points linked to ridge `id`.
  void dropLinkId(int id);
  // Clears linkId and linkIndex of every point.
  void resetLinks();
  // Points whose linkId and linkIndex are both set.
  int countLinkedPoints() const;
  // The linkIds of all points (without -1 and -10).
  void collectLinkIds(std::set<int>& ids) const;
  // The ridge ids of link A / link B of the points that have them.
  void collectNeighbourIds(std::set<int>& ids) const;
  // For each link id in the order of its first point: when at most n points
  // carry it, their links are cleared.
  void pruneRareLinkIds(int n);

  // ---- Editing (used by the ridge tools, not by the extractor) ----------
  // Takes the other ridge's points, id and first flag.
  void assignFrom(const Ridge& other);
  // Adds the straight run from `from` to `to` in unit steps (repeated
  // positions skipped); each point gets the run's direction in degrees and
  // its class 0..15 of 11.25 degrees.
  void appendSegment(const RidgePoint& from, const RidgePoint& to);
  // Clears the ridge and adds the runs between consecutive store points.
  void fromPolyline(const PolylinePoint* store, int first, int last);
  // Inserts p after position `after` (at the front for -1); the points
  // behind it move up one index. False for a bad position.
  bool insertAfter(RidgePoint p, int after);
  // Removes point i; the following points move down one index.
  void removePoint(int i);
  // Moves `count` points from position `from` on to the end of `other`.
  void transferPoints(int from, int count, Ridge& other);
  // The points in reverse order, renumbered, with their links swapped.
  void reverseOrder();
  // Distinct ridge ids among the A links plus those among the B links,
  // minus 2 (0 when fewer than 2).
  int countBranches() const;
  // For every link (A or B) naming ridge a's id: the index of the linked
  // position in a, else in b (the link then names b), else the link is
  // cleared. Used after a ridge was split in two.
  void resolveLinkIndices(const Ridge& a, const Ridge& b);
  // Direction (0..360, y up) from point i to point j; 0 for a bad index.
  double pointAngle(int i, int j) const;

  std::vector<RidgePoint> points;
  uint8_t flag0 = 0;
  uint8_t flag1 = 0;
  std::set<int> linkedIds;
  int16_t spare = -1;
  int16_t id = -1;
  int32_t counter0 = 0;
  int32_t addedPoints = 0;  // points added by addPoint
};

// True when both linkId and linkIndex of p are set.
bool isLinked(const RidgePoint& p);
// Fills p's link A (sideA) or link B from `other`, with the flag.
void linkPointFrom(RidgePoint& p, const RidgePoint& other, bool sideA);
// Direction in degrees 0..360 from p to q, y pointing up; 0 when equal.
double polarAngle(const RidgePoint& p, const RidgePoint& q);

// Links the points of the ridges to their neighbours across the ridge
// direction: every point but the last of each ridge goes into a grid made
// for this call (points outside width x height are left out); each point
// without links looks 3 to 20 pixels to each side of its direction for a
// point of another ridge (link A on the side at direction - 90 degrees,
// link B on the other). Then filterLongLinks.
void linkThroughGrid(std::vector<Ridge>& ridges, int width = 640, int height = 640);
// In 32 x 32 pixel windows moved by 8 pixels, drops every link longer than
// the window's mean link length plus 5 until a pass drops nothing.
void filterLongLinks(std::vector<Ridge>& ridges, int width = 640, int height = 640);

// The few points that keep a ridge's shape: the first point, every tenth
// point whose direction from the tenth point before it turns by pi/100 or
// more from the last kept direction, and the last point. Empty for an empty
// ridge.
std::vector<std::pair<int, int>> simplifyRidge(const Ridge& ridge);

}  // namespace ridgel
