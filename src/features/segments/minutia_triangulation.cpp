// Delaunay triangulation of a template's ridge minutiae, with the corners
// mapped back from the compacted point list to template indices.
#include <vector>

#include "features/geometry/delaunay.h"
#include "features/segments/segment_graph.h"
#include "features/template/rd_template.h"

namespace ridgel {

int triangulaMinucias(const RdTemplate& t, std::vector<int>* corners,
                      std::vector<int>* neighbours) {
  corners->clear();
  neighbours->clear();
  // Cores and deltas normally follow the ridge minutiae, but a stored record
  // may carry one anywhere: keep the template index of every point.
  std::vector<DelaunayPoint> points;
  std::vector<int> minutiaOfPoint;
  points.reserve(size_t(t.minutiaCount > 0 ? t.minutiaCount : 0));
  minutiaOfPoint.reserve(points.capacity());
  for (int i = 0; i < t.minutiaCount; ++i) {
    const Minutia& m = t.minutiae[i];
    if (isSingularPoint(m.type)) continue;
    points.push_back({double(m.x), double(m.y)});
    minutiaOfPoint.push_back(i);
  }

  DelaunayTriangulation mesh;
  const int count = triangulateDelaunay(points.data(), int(points.size()), &mesh);
  for (int& c : mesh.corners) c = minutiaOfPoint[size_t(c)];
  *corners = std::move(mesh.corners);
  *neighbours = std::move(mesh.neighbours);
  return count;
}

}  // namespace ridgel
