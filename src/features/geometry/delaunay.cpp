// Delaunay triangulation over libqhull_r: lifts the points to the paraboloid
// ("d"), keeps the lower facets, triangulates merged facets ("Qt") and turns
// qhull's facets into counter-clockwise triangles with opposite neighbours.
#include "features/geometry/delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace ridgel {
namespace {

// d: Delaunay; Qbb: scale the lifted coordinate; Qc: keep coplanar points
// (duplicates) apart from the vertices; Qz: add a point at infinity, which
// lets qhull handle three or four (cocircular) points; Qt: triangulate
// non-simplicial facets.
char kQhullOptions[] = "qhull d Qbb Qc Qz Qt";

constexpr unsigned kNotATriangle = std::numeric_limits<unsigned>::max();

ssize_t discardWrite(void*, const char*, size_t size) {
  return static_cast<ssize_t>(size);
}

// A stream that swallows everything qhull reports. One per process, made on
// first use; stdio locks it, so concurrent qhull runs may share it.
FILE* discardStream() {
  static FILE* stream = [] {
    cookie_io_functions_t functions{};
    functions.write = discardWrite;
    return fopencookie(nullptr, "w", functions);
  }();
  return stream;
}

// Owns one qhull instance and frees everything it allocated.
class QhullRun {
 public:
  QhullRun() = default;
  QhullRun(const QhullRun&) = delete;
  QhullRun& operator=(const QhullRun&) = delete;
  ~QhullRun() {
    if (!started_) return;
    qh_freeqhull(&qh_, !qh_ALL);
    int currentLong = 0;
    int totalLong = 0;
    qh_memfreeshort(&qh_, &currentLong, &totalLong);
  }

  // Returns true when qhull built the hull of the lifted points.
  bool run(std::vector<coordT>& coordinates, int count, FILE* errors) {
    qh_zero(&qh_, errors);
    started_ = true;
    int exitCode = qh_new_qhull(&qh_, 2, count, coordinates.data(), False,
                                kQhullOptions, errors, errors);
    return exitCode == 0;
  }

  qhT* get() { return &qh_; }

 private:
  qhT qh_;
  bool started_ = false;
};

double cross(const DelaunayPoint& a, const DelaunayPoint& b,
             const DelaunayPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// True when the points are finite and span the plane (three distinct,
// non-collinear positions exist). Exact for integer coordinates.
bool spansPlane(const DelaunayPoint* points, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  int second = -1;
  for (int i = 1; i < count && second < 0; ++i) {
    if (points[i].x != points[0].x || points[i].y != points[0].y) second = i;
  }
  if (second < 0) return false;
  for (int i = second + 1; i < count; ++i) {
    if (cross(points[0], points[second], points[i]) != 0.0) return true;
  }
  return false;
}

}  // namespace

int triangulateDelaunay(const DelaunayPoint* points, int count,
                        DelaunayTriangulation* out) {
  out->clear();
  if (points == nullptr || count < 3 || !spansPlane(points, count)) return 0;
  FILE* errors = discardStream();
  if (errors == nullptr) return 0;

  std::vector<coordT> coordinates(2 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    coordinates[2 * i] = points[i].x;
    coordinates[2 * i + 1] = points[i].y;
  }

  auto run = std::make_unique<QhullRun>();
  if (!run->run(coordinates, count, errors)) return 0;
  qhT* qh = run->get();

  // Number the lower (Delaunay) facets; every other facet is no triangle.
  facetT* facet;
  unsigned triangles = 0;
  FORALLfacets {
    if (facet->upperdelaunay) {
      facet->visitid = kNotATriangle;
      continue;
    }
    if (!facet->simplicial || qh_setsize(qh, facet->vertices) != 3 ||
        qh_setsize(qh, facet->neighbors) != 3) {
      return 0;  // cannot happen with "Qt"; refuse rather than guess
    }
    facet->visitid = triangles++;
  }

  out->corners.reserve(3 * static_cast<size_t>(triangles));
  out->neighbours.reserve(3 * static_cast<size_t>(triangles));
  FORALLfacets {
    if (facet->visitid == kNotATriangle) continue;
    int corner[3];
    int neighbour[3];
    for (int k = 0; k < 3; ++k) {
      // For a simplicial facet, neighbour k lies opposite vertex k.
      auto* vertex = static_cast<vertexT*>(SETelem_(facet->vertices, k));
      auto* other = static_cast<facetT*>(SETelem_(facet->neighbors, k));
      corner[k] = qh_pointid(qh, vertex->point);
      if (corner[k] < 0 || corner[k] >= count) {
        out->clear();
        return 0;  // the point at infinity never belongs to a lower facet
      }
      neighbour[k] = other->visitid == kNotATriangle
                         ? -1
                         : static_cast<int>(other->visitid);
    }
    if (cross(points[corner[0]], points[corner[1]], points[corner[2]]) < 0.0) {
      std::swap(corner[1], corner[2]);
      std::swap(neighbour[1], neighbour[2]);
    }
    // Start every triangle at its smallest point index, so the corner order
    // does not depend on how qhull happened to build the facet.
    int first = 0;
    if (corner[1] < corner[first]) first = 1;
    if (corner[2] < corner[first]) first = 2;
    std::rotate(corner, corner + first, corner + 3);
    std::rotate(neighbour, neighbour + first, neighbour + 3);
    out->corners.insert(out->corners.end(), corner, corner + 3);
    out->neighbours.insert(out->neighbours.end(), neighbour, neighbour + 3);
  }
  return out->triangleCount();
}

}  // namespace ridgel
