// Operations on the cross-template links (linkId, linkIndex) of a run of
// points, shared by ridge points and curve points.
#pragma once

#include <set>
#include <vector>

namespace ridgel {
namespace point_links {

// linkId values that name no ridge or curve.
constexpr int kNone = -1;
constexpr int kNoneAlternate = -10;

inline bool namesOther(int id) { return id != kNone && id != kNoneAlternate; }

template <typename Point>
void clear(Point& p) {
  p.linkId = kNone;
  p.linkIndex = kNone;
}

template <typename Point>
bool isLinked(const Point& p) {
  return p.linkId != kNone && p.linkIndex != kNone;
}

template <typename Point>
void resetAll(Point* points, int count) {
  for (int i = 0; i < count; ++i) clear(points[i]);
}

template <typename Point>
void dropId(Point* points, int count, int id) {
  for (int i = 0; i < count; ++i) {
    if (points[i].linkId == id) clear(points[i]);
  }
}

template <typename Point>
int countLinked(const Point* points, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += isLinked(points[i]) ? 1 : 0;
  return n;
}

template <typename Point>
void collectIds(const Point* points, int count, std::set<int>& ids) {
  ids.clear();
  for (int i = 0; i < count; ++i) {
    if (namesOther(points[i].linkId)) ids.insert(points[i].linkId);
  }
}

// Each link id, in the order of its first point, that at most n points
// carry loses those links.
template <typename Point>
void pruneRare(Point* points, int count, int n) {
  std::vector<int> order;
  std::set<int> seen;
  for (int i = 0; i < count; ++i) {
    const int id = points[i].linkId;
    if (namesOther(id) && seen.insert(id).second) order.push_back(id);
  }
  for (int id : order) {
    int carriers = 0;
    for (int i = 0; i < count; ++i) carriers += points[i].linkId == id ? 1 : 0;
    if (carriers <= n) dropId(points, count, id);
  }
}

// True unless i - r > 0 and i + r < count.
inline bool windowOutside(int i, int r, int count) { return !(i - r > 0 && i + r < count); }

}  // namespace point_links
}  // namespace ridgel
