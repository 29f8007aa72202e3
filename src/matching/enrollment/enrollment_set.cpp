// Samples in, one consolidated template out.
#include "matching/enrollment/enrollment_set.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "matching/enrollment/consolidation/sample_merge.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/toolkit/foreground.h"
#include "matching/enrollment/toolkit/region_mask.h"
#include "matching/enrollment/transform/convex_hull.h"
#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

// Largest minutia coordinate that still fits 16 bits with the border added.
constexpr int32_t kMaxSampleCoordinate = INT16_MAX - EnrollmentSet::kBorder;

using RasterPtr = toolkit_detail::GridPtr<Raster>;

// Moves the ridge minutiae (endings and bifurcations) to the front in their
// order, leaves the cores and deltas uncounted behind them, and keeps only
// the edges between ridge minutiae.
void countRidgeMinutiaeOnly(MinutiaGraph* g) {
  const uint32_t n = g->minutiaCount;
  // Each old index maps to its new slot, and -1 marks a core or delta. For types ending, core,
  // bifurcation this gives 0, -1, 1, so edge (0, 2) becomes (0, 1) and edge (0, 1) is dropped.
  std::vector<int32_t> newIndex(n, -1);
  std::vector<GraphMinutia> ridge, singular;
  for (uint32_t i = 0; i < n; ++i) {
    GraphMinutia& m = g->minutiae[i];
    if (m.type > kGraphBifurcation) {
      singular.push_back(m);
    } else {
      newIndex[i] = int32_t(ridge.size());
      ridge.push_back(m);
    }
  }
  // With no core or delta present, the order and every edge are already right, so nothing is moved
  // or renumbered.
  if (singular.empty()) return;
  std::copy(ridge.begin(), ridge.end(), g->minutiae.begin());
  // The cores and deltas stay in the array past the new minutiaCount rather than being discarded.
  std::copy(singular.begin(), singular.end(), g->minutiae.begin() + ptrdiff_t(ridge.size()));
  g->minutiaCount = uint32_t(ridge.size());
  uint32_t kept = 0;
  for (uint32_t e = 0; e < g->edgeCount; ++e) {
    GraphEdge edge = g->edges[e];
    // An edge is also dropped when either end lies beyond the old count, so newIndex is never read
    // out of range.
    if (edge.endA >= n || edge.endB >= n || newIndex[edge.endA] < 0 || newIndex[edge.endB] < 0) {
      continue;
    }
    edge.endA = uint16_t(newIndex[edge.endA]);
    edge.endB = uint16_t(newIndex[edge.endB]);
    g->edges[kept++] = edge;
  }
  g->edgeCount = kept;
}

// Drops the minutiae that lie outside 0..width-1 x 0..height-1 (no upper
// bound for a size of 0) and rebuilds the edges when any went.
void dropOutsideFrame(MinutiaGraph* g, int32_t width, int32_t height) {
  bool dropped = false;
  for (uint32_t i = g->minutiaCount; i-- > 0;) {
    const GraphMinutia& m = g->minutiae[i];
    const bool outside = m.x < 0 || m.y < 0 || (width > 0 && m.x >= width) ||
                         (height > 0 && m.y >= height);
    if (outside) {
      removeMinutia(g, i);
      dropped = true;
    }
  }
  // Removal leaves the old edge indices pointing at the wrong minutiae, so the edges are rebuilt
  // from scratch: Delaunay edges, neighbour diagonals, the 8 nearest, and no edge shorter than 4.
  if (dropped) {
    updateBounds(g);
    buildGraphEdges(g, true, true, 8, 4);
  }
}

// Integer percentage rounded down and capped at the int32 maximum; 37 of 50 gives 74, and a whole
// of 0 or less gives 0.
int32_t percentOf(int64_t part, int64_t whole) {
  if (whole <= 0) return 0;
  return int32_t(std::min<int64_t>(100 * part / whole, std::numeric_limits<int32_t>::max()));
}

}  // namespace

EnrollmentSet::EnrollmentSet() {
  // buildGeometryTables returns 0 only when allocating the table block fails.
  if (!buildGeometryTables(&tables_)) throw std::bad_alloc();
}

EnrollmentSet::~EnrollmentSet() {
  clearSamples();
  sampleCount_ = 0;
  freeGeometryTables(tables_);
}

void EnrollmentSet::clearResults() {
  freeMinutiaGraph(consolidated_);
  freeRaster(mergedMask_);
  freeRaster(mergedImage_);
  consolidated_ = nullptr;
  mergedMask_ = nullptr;
  mergedImage_ = nullptr;
  // -1 makes referenceSample report that no merge exists any more.
  reference_ = -1;
}

void EnrollmentSet::releaseSample(int32_t i) {
  // No bounds check is made here; i must lie in 0..kCapacity-1.
  freeMinutiaGraph(samples_[i]);
  freeRaster(sampleMasks_[i]);
  freeRaster(sampleImages_[i]);
  samples_[i] = nullptr;
  sampleMasks_[i] = nullptr;
  sampleImages_[i] = nullptr;
}

void EnrollmentSet::clearSamples() {
  // All 20 slots are released, not only the first sampleCount_, and sampleCount_ is left for the
  // caller to reset.
  for (int32_t i = 0; i < kCapacity; ++i) releaseSample(i);
  clearResults();
}

void EnrollmentSet::reset() {
  clearSamples();
  sampleCount_ = 0;
}

bool EnrollmentSet::prepareImage(const uint8_t* image, int32_t width, int32_t height,
                                 Raster** paddedOut, Raster** maskOut) const {
  // The padded size must fit int16. 200 border pixels are added, so width and height may each be
  // at most 32567.
  if (width <= 0 || height <= 0 ||
      int64_t(width) + 2 * kBorder > std::numeric_limits<int16_t>::max() ||
      int64_t(height) + 2 * kBorder > std::numeric_limits<int16_t>::max()) {
    return false;
  }
  // Each step below is owned by a RasterPtr, so every early return frees what was built so far.
  // Ownership reaches the caller only on success.
  RasterPtr padded;
  {
    RasterPtr plain(rasterFromBuffer(image, width, height));
    if (!plain) return false;
    // The inner scope frees the unpadded copy as soon as the bordered one exists. The border is
    // 100 pixels of 255 on every side.
    padded.reset(paddedRaster(plain.get(), kBorder, 255));
  }
  if (!padded) return false;
  RasterPtr blocks(foregroundBlocks(padded.get(), kForegroundDrop));
  if (!blocks) return false;
  // The foreground blocks are scaled back up to the padded size, so the mask lines up pixel for
  // pixel with the padded image.
  RasterPtr scaled(resizeBlocks(blocks.get(), padded->width, padded->height));
  if (!scaled) return false;
  RasterPtr mask(smoothRegionMask(scaled.get()));
  if (!mask) return false;
  *paddedOut = padded.release();
  *maskOut = mask.release();
  return true;
}

int32_t EnrollmentSet::addSample(const uint8_t* image, int32_t width, int32_t height,
                                 int32_t /*resolution*/, const uint8_t* templateBytes,
                                 size_t templateLength, int32_t quality) {
  if (quality < kMinQuality || sampleCount_ >= kCapacity) return -1;
  try {
    RasterPtr padded, mask;
    // A null image is accepted, and the sample then keeps null mask and image slots.
    if (image != nullptr) {
      Raster* p = nullptr;
      Raster* m = nullptr;
      if (!prepareImage(image, width, height, &p, &m)) return -1;
      padded.reset(p);
      mask.reset(m);
    }
    MinutiaGraph* read = nullptr;
    if (!readGraphTemplateV1(&read, templateBytes, templateLength, tables_)) return -1;
    MinutiaGraphPtr graph(read);
    // Every coordinate is checked before any is shifted. 32667 plus the border of 100 is exactly
    // INT16_MAX, so the int16 shift below cannot overflow.
    for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
      const GraphMinutia& m = graph->minutiae[i];
      if (m.x > kMaxSampleCoordinate || m.y > kMaxSampleCoordinate) return -1;
    }
    for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
      GraphMinutia& m = graph->minutiae[i];
      m.x = int16_t(m.x + kBorder);
      m.y = int16_t(m.y + kBorder);
      // Each sample starts as seen once and covered once. Only endings and bifurcations get a type
      // vote.
      m.foundCount = 1;
      m.coverCount = 1;
      m.typeVotes[0] = m.typeVotes[1] = m.typeVotes[2] = 0;
      if (m.type == kGraphEnding || m.type == kGraphBifurcation) m.typeVotes[m.type] = 1;
    }
    countRidgeMinutiaeOnly(graph.get());
    // The translation grid of the matcher is sized from the bounds.
    updateBounds(graph.get());
    graph->quality = uint32_t(quality);
    // The slots are filled only after every check has passed. A bad_alloc thrown earlier reaches
    // the catch below with the set unchanged.
    samples_[sampleCount_] = graph.release();
    sampleMasks_[sampleCount_] = mask.release();
    sampleImages_[sampleCount_] = padded.release();
    ++sampleCount_;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

void EnrollmentSet::removeNewestSample() {
  if (sampleCount_ == 0) return;
  // The results are released first because the last merge may have used the sample being removed.
  clearResults();
  --sampleCount_;
  releaseSample(sampleCount_);
}

int32_t EnrollmentSet::coveragePercent(int32_t reference) const {
  const Raster* referenceMask =
      reference >= 0 && reference < sampleCount_ ? sampleMasks_[reference] : nullptr;
  // Merged-mask cells above 1 are counted against the reference sample's nonzero mask cells. For
  // example, 1200 and 1000 give 120, so the result can exceed 100.
  if (mergedMask_ != nullptr && referenceMask != nullptr) {
    int64_t covered = 0, seen = 0;
    const int64_t merged = int64_t(mergedMask_->width) * mergedMask_->height;
    for (int64_t i = 0; i < merged; ++i) covered += mergedMask_->data[i] > 1;
    const int64_t own = int64_t(referenceMask->width) * referenceMask->height;
    for (int64_t i = 0; i < own; ++i) seen += referenceMask->data[i] != 0;
    return percentOf(covered, seen);
  }
  // Without both masks, the ratio of the merged graph's hull area to that of the first sample is
  // used instead.
  return percentOf(hullArea(consolidated_), hullArea(samples_[0]));
}

int32_t EnrollmentSet::consolidate(uint8_t* out, int32_t* length, int32_t* coverage,
                                   int32_t* quality) {
  if (sampleCount_ <= 1) return kNotEnoughSamples;
  clearResults();
  int32_t n = sampleCount_;
  int32_t reference = -1;
  // n goes in as the sample count and comes back as the number actually merged.
  consolidated_ = mergeGraphs(samples_, sampleMasks_, sampleImages_, &n, &mergedImage_,
                              &mergedMask_, &reference);
  if (consolidated_ == nullptr) return kNotWritten;
  // The reference is recorded even when too few samples merged, so referenceSample still reports
  // it.
  reference_ = reference;
  if (n <= 2) return kNotEnoughSamples;

  // Back to the caller's frame; whatever falls left of or above it is
  // dropped below (-1 stands for any such position).
  for (uint32_t i = 0; i < consolidated_->minutiaCount; ++i) {
    GraphMinutia& m = consolidated_->minutiae[i];
    // For example, x = 150 becomes 50, while x = 60 would become -40, is held at -1, and is
    // removed by dropOutsideFrame.
    m.x = int16_t(std::max(int32_t(m.x) - kBorder, -1));
    m.y = int16_t(std::max(int32_t(m.y) - kBorder, -1));
  }
  const Raster* frame = reference >= 0 ? sampleImages_[reference] : nullptr;
  // The padded width minus both borders is the caller's original width. With no image for the
  // reference, 0 leaves only the lower bound.
  dropOutsideFrame(consolidated_, frame != nullptr ? frame->width - 2 * kBorder : 0,
                   frame != nullptr ? frame->height - 2 * kBorder : 0);
  if (consolidated_->minutiaCount < 2) return kNotWritten;

  std::vector<uint8_t> bytes;
  if (writeGraphTemplateV1(&bytes, consolidated_) != 1) return kNotWritten;
  // The template is serialised into a local vector first, so a short buffer leaves out and *length
  // untouched. The merged graph is kept either way.
  if (length == nullptr || out == nullptr || *length < 0 || size_t(*length) < bytes.size()) {
    return kBufferTooSmall;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  *length = int32_t(bytes.size());
  if (quality != nullptr) *quality = int32_t(consolidated_->quality);
  if (coverage != nullptr) *coverage = coveragePercent(reference);
  return n;
}

}  // namespace ridgel
