// Helpers of the segment graph (RdTemplate::geraSegmentos): the pair matrix,
// the guarded segment insertion, the triangulation of the ridge minutiae and
// two small geometric rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "features/segments/segment_graph_parameters.h"

namespace ridgel {

class RdTemplate;

// n x n record of the pairs that already have a segment, holding the stage
// that added each. Allocation throws std::bad_alloc.
class PairMatrix {
 public:
  explicit PairMatrix(int n) : n_(n > 0 ? n : 0), cells_(size_t(n_) * size_t(n_), 0) {}

  uint8_t stage(int a, int b) const { return cells_[index(a, b)]; }
  void mark(int a, int b, uint8_t stage) {
    cells_[index(a, b)] = stage;
    cells_[index(b, a)] = stage;
  }
  int size() const { return n_; }

 private:
  size_t index(int a, int b) const { return size_t(a) * size_t(n_) + size_t(b); }
  int n_;
  std::vector<uint8_t> cells_;
};

// True for a core or a delta, which never take part in a segment.
bool isSingularPoint(uint8_t type);

// Adds the segment a-b to t when neither end is a core or delta, the pair has
// no segment yet and its squared length lies in minDist2..249999; the
// segment gets length, angle and attribute 255, and the pair is marked with
// `stage`. a and b must be minutia indices below matrix.size(). True when
// added.
bool adicionaSegmentoEntre(RdTemplate& t, PairMatrix& matrix, int a, int b, uint8_t stage,
                           int64_t minDist2);

// Undirected angle 0..179 of the line from (x1, y1) to (x2, y2), y growing
// downwards: 0 when the y are equal, 90 when the x are equal.
int anguloSegmentoEntre(int x1, int y1, int x2, int y2);

// `first` when it is not -1 and none of the three to avoid; else `second`
// under the same test; else `third`.
int terceiroVertice(int first, int second, int third, int avoidA, int avoidB, int avoidC);

// Delaunay triangulation of the ridge minutiae (cores and deltas left out,
// wherever they stand). Corners are template minutia indices, counter-
// clockwise in image coordinates taken as (x, y); neighbours are triangle
// indices, neighbour k opposite corner k, -1 for none. Returns the number of
// triangles (0 when fewer than three ridge minutiae lie at distinct,
// non-collinear positions).
int triangulaMinucias(const RdTemplate& t, std::vector<int>* corners,
                      std::vector<int>* neighbours);

}  // namespace ridgel
