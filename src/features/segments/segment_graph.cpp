// The segment graph of a template: Delaunay edges of the ridge minutiae, the
// other diagonal of each pair of neighbouring triangles, and the k nearest
// neighbours of every ridge minutia, each pair once and within length bounds.
#include "features/segments/segment_graph.h"

#include <vector>

#include "features/segments/nearest_candidates.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// Adds each triangle's three edges. When enabled, it also adds the diagonal that joins the outer
// corners of each pair of adjacent triangles.
void addDelaunaySegments(RdTemplate& t, PairMatrix& matrix, bool useNeighbourTriangles,
                         int64_t minDist2) {
  std::vector<int> corners;
  std::vector<int> neighbours;
  const int triangles = triangulaMinucias(t, &corners, &neighbours);
  for (int tri = 0; tri < triangles; ++tri) {
    // corners holds three template minutia indices per triangle.
    const int* p = &corners[3 * size_t(tri)];
    adicionaSegmentoEntre(t, matrix, p[0], p[1], kStageDelaunay, minDist2);
    adicionaSegmentoEntre(t, matrix, p[0], p[2], kStageDelaunay, minDist2);
    adicionaSegmentoEntre(t, matrix, p[1], p[2], kStageDelaunay, minDist2);
    if (!useNeighbourTriangles) continue;
    for (int side = 0; side < 3; ++side) {
      // Gives the triangle across this side, or -1 when the side lies on the hull.
      const int other = neighbours[3 * size_t(tri) + side];
      if (other == -1) continue;
      const int* back = &neighbours[3 * size_t(other)];
      // Goes on only when the other triangle lists tri in its first or second neighbour slot.
      if (back[0] != tri && back[1] != tri) continue;
      const int* q = &corners[3 * size_t(other)];
      // The outer corners of the two triangles: the quadrilateral's other
      // diagonal.
      const int u = terceiroVertice(p[0], p[1], p[2], q[0], q[1], q[2]);
      const int v = terceiroVertice(q[0], q[1], q[2], p[0], p[1], p[2]);
      // Both outer corners must exist and differ before they form a segment.
      if (u != -1 && v != -1 && u != v) {
        adicionaSegmentoEntre(t, matrix, u, v, kStageNeighbourTriangles, minDist2);
      }
    }
  }
}

// For each ridge minutia, offers it up to k nearest other ridge minutiae as segments.
void addNearestNeighbourSegments(RdTemplate& t, PairMatrix& matrix, int k, int64_t minDist2) {
  NearestCandidates nearest(k);
  for (int i = 0; i < t.minutiaCount; ++i) {
    const Minutia& mi = t.minutiae[i];
    if (isSingularPoint(mi.type)) continue;
    nearest.clear();
    for (int j = 0; j < t.minutiaCount; ++j) {
      const Minutia& mj = t.minutiae[j];
      if (j == i || isSingularPoint(mj.type)) continue;
      const int64_t dx = int64_t(mj.x) - mi.x;
      const int64_t dy = int64_t(mj.y) - mi.y;
      // The differences are taken in 64 bits so that squaring cannot overflow int.
      const int64_t d2 = dx * dx + dy * dy;
      // Pairs closer than minDist never enter the list, so they cannot push out valid candidates.
      if (d2 >= minDist2) nearest.offer(d2, j);
    }
    for (const auto& candidate : nearest.candidates()) {
      adicionaSegmentoEntre(t, matrix, i, candidate.index, kStageNearestNeighbour, minDist2);
    }
  }
}

}  // namespace

int RdTemplate::geraSegmentos(bool useDelaunay, bool useNeighbourTriangles, int k,
                              int minDist) {
  segmentCount = 0;
  // With zero or one minutia there is no pair to join.
  if (minutiaCount <= 1) return 0;
  const int64_t minDist2 = int64_t(minDist) * minDist;
  // One matrix over all minutia pairs is passed to both stages.
  PairMatrix matrix(minutiaCount);
  // A triangulation needs at least three minutiae.
  if (useDelaunay && minutiaCount > 2) {
    addDelaunaySegments(*this, matrix, useNeighbourTriangles, minDist2);
  }
  if (k > 0) addNearestNeighbourSegments(*this, matrix, k, minDist2);
  // Always returns 0; the result is what adicionaSegmentoEntre records in the template.
  return 0;
}

}  // namespace ridgel
