// One merge step: a sample aligned onto the merged graph and merged into it.
#include <cmath>
#include <memory>
#include <new>

#include "matching/enrollment/consolidation/sample_merge.h"
#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/transform/affine_transform.h"
#include "matching/enrollment/transform/convex_hull.h"
#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

using FloatMatrixPtr = toolkit_detail::GridPtr<FloatMatrix>;

using RasterPtr = toolkit_detail::GridPtr<Raster>;

constexpr double kPi = 3.14159265358979323846;
// Translations are measured after turning sample points about (500, 500).
constexpr int32_t kTurnCentre = 500;

int32_t angleIntoCircle(int32_t angle) {
  // It folds by one turn only, so results land in 0..359 for inputs in -360..719: 370 gives 10 and
  // -20 gives 340.
  if (angle < 0) return angle + 360;
  if (angle >= 360) return angle - 360;
  return angle;
}

// 200 + 100 gives 255.
uint8_t saturatingSum(uint32_t a, uint32_t b) { return uint8_t(std::min<uint32_t>(a + b, 255)); }

bool fourPointInside(const Raster* u, int32_t x, int32_t y) {
  // All four probes must lie inside the raster: with width 100, x must be 10..89.
  if (!(x > kOverlapProbe - 1 && y > kOverlapProbe - 1 && x < u->width - kOverlapProbe &&
        y < u->height - kOverlapProbe)) {
    return false;
  }
  return u->rows[y][x - kOverlapProbe] == 255 && u->rows[y][x + kOverlapProbe] == 255 &&
         u->rows[y - kOverlapProbe][x] == 255 && u->rows[y + kOverlapProbe][x] == 255;
}

void markInsideBothHulls(MinutiaGraph* q, MinutiaGraph* m) {
  // Both hulls are built before any flag changes, so q's new flags cannot affect m's test.
  const std::vector<GraphPoint> hullQ = graphHull(q);
  const std::vector<GraphPoint> hullM = graphHull(m);
  for (MinutiaGraph* g : {q, m}) {
    for (uint32_t i = 0; i < g->minutiaCount; ++i) {
      GraphMinutia& p = g->minutiae[i];
      p.inOverlap = pointInPolygon(int32_t(hullQ.size()), hullQ.data(), p.x, p.y) &&
                    pointInPolygon(int32_t(hullM.size()), hullM.data(), p.x, p.y);
    }
  }
}

// Steps of the overlap marking with both masks present: the merged image
// blends in the warped sample, both graphs get their overlap flags, and the
// merged mask counts one more covering sample. False when memory runs out
// (the flags are then all clear).
bool markOverlapWithMasks(MinutiaGraph* q, MinutiaGraph* m, const FloatMatrix* t,
                          const Raster* sampleImage, Raster* mergedImage,
                          const Raster* sampleMask, Raster* mergedMask, int32_t step) {
  // The sample mask is warped into the merged frame, with 0 as the last argument here and 255 for
  // the image. u, the merged mask ANDed with it, is the region both samples cover.
  RasterPtr w(warpRaster(sampleMask, mergedMask->width, mergedMask->height, t, 0));
  RasterPtr u(cloneRaster(mergedMask));
  // This returns before any raster is touched, so the caller can fall back to the hull test.
  if (!w || !u) return false;
  andRaster(u.get(), w.get());
  // The image blend needs both images and a merged image the size of the mask; otherwise only the
  // mask and the flags are updated.
  if (sampleImage != nullptr && mergedImage != nullptr &&
      mergedImage->width == mergedMask->width && mergedImage->height == mergedMask->height) {
    RasterPtr wi(warpRaster(sampleImage, mergedImage->width, mergedImage->height, t, 255));
    RasterPtr v(cloneRaster(mergedImage));
    if (wi && v) {
      setWhereZero(wi.get(), w.get());
      setWhereZero(v.get(), mergedMask);
      blendRaster(v.get(), wi.get(), step);
      copyRaster(mergedImage, v.get());
    }
  }
  // Flags come from the intersection u, so a minutia counts as overlapping only when both samples
  // cover it.
  markMaskInterior(u.get(), q);
  markMaskInterior(u.get(), m);
  // The merged mask changes last, after u and w have served.
  addSaturate(mergedMask, w.get());
  return true;
}

GraphMinutia mergedPair(const GraphMinutia& a, const GraphMinutia& b) {
  const int32_t o = a.foundCount;
  const int32_t t = b.foundCount;
  // Positions, angle and quality are weighted by how often each minutia was found: found 3 times
  // at x = 10 and once at x = 14 gives (30 + 14) / 4 = 11.
  const int32_t u = std::max(o + t, 1);
  GraphMinutia r;
  r.x = int16_t((o * a.x + t * b.x) / u);
  r.y = int16_t((o * a.y + t * b.y) / u);
  r.angle = int16_t(weightedMeanAngle(a.angle, o, b.angle, t));
  r.quality = uint8_t((o * a.quality + t * b.quality) / u);
  // Counts and votes add, capped at 255.
  r.foundCount = saturatingSum(a.foundCount, b.foundCount);
  r.coverCount = saturatingSum(a.coverCount, b.coverCount);
  for (int k = 0; k < 3; ++k) r.typeVotes[k] = saturatingSum(a.typeVotes[k], b.typeVotes[k]);
  r.inOverlap = 0;
  r.merged = 0;
  r.type = r.typeVotes[kGraphEnding] <= r.typeVotes[kGraphBifurcation] ? kGraphBifurcation
                                                                        : kGraphEnding;
  // Links are reset; the caller rebuilds the edges after merging.
  r.link = -1;
  r.linkFlag = -1;
  return r;
}

void carryUnpaired(MinutiaGraph* from, MinutiaGraph* into) {
  for (uint32_t i = 0; i < from->minutiaCount; ++i) {
    GraphMinutia& p = from->minutiae[i];
    // An overlapping minutia was covered by one more sample. This is counted even on paired
    // minutiae, which are not copied here because mergedPair already added them.
    if (p.inOverlap) p.coverCount = saturatingSum(p.coverCount, 1);
    p.inOverlap = 0;
    if (!p.merged) addMinutia(into, p, kSameMinutiaRadius);
  }
}

}  // namespace

int32_t weightedMeanAngle(int32_t angle1, int32_t weight1, int32_t angle2, int32_t weight2) {
  const double u = double(weight1) + weight2;
  // With no total weight, angle1 comes back wrapped.
  if (u <= 0.0) return wrapDegrees(angle1);
  const double a1 = angle1 * kPi / 180.0;
  const double a2 = angle2 * kPi / 180.0;
  const double s = (weight1 * std::sin(a1) + weight2 * std::sin(a2)) / u;
  const double c = (weight1 * std::cos(a1) + weight2 * std::cos(a2)) / u;
  // The cast truncates toward zero, and angleIntoCircle lifts negatives: 350 and 10 with equal
  // weights give 0, and 90 and 180 give 135.
  const double degrees = std::atan2(s, c) * 180.0 / kPi;  // -180..180
  return angleIntoCircle(static_cast<int32_t>(degrees));
}

void meanPairRotation(GraphMatchResult* result) {
  // A negative pairCount counts as 0, and the count never exceeds the stored pairs.
  const size_t count = std::min<size_t>(size_t(std::max(result->pairCount, 0)), result->pairs.size());
  if (count == 0) return;
  int64_t sum = 0;
  for (size_t k = 0; k < count; ++k) sum += result->pairs[k].rotation;
  // Integer division truncates toward zero: 10 and 11 give 10, while -10 and -11 give -10.
  result->rotation = int16_t(sum / int64_t(count));
}

void meanPairTranslation(GraphMatchResult* result, const MinutiaGraph* sample,
                         const MinutiaGraph* merged) {
  const size_t count = std::min<size_t>(result->minutiaCount, result->correspondences.size());
  const int32_t a = wrapDegrees(result->rotation);
  // cos and sin are scaled by 256 for the fixed-point turn.
  const int32_t kc = static_cast<int32_t>(256.0 * std::cos(a * kPi / 180.0));
  const int32_t ks = static_cast<int32_t>(256.0 * std::sin(a * kPi / 180.0));
  int64_t sx = 0, sy = 0, used = 0;
  for (size_t k = 0; k < count; ++k) {
    const MinutiaCorrespondence& c = result->correspondences[k];
    // Out-of-range correspondences are skipped and do not count toward the mean.
    if (c.minutiaA < 0 || uint32_t(c.minutiaA) >= sample->minutiaCount || c.minutiaB < 0 ||
        uint32_t(c.minutiaB) >= merged->minutiaCount) {
      continue;
    }
    int32_t x = sample->minutiae[c.minutiaA].x;
    int32_t y = sample->minutiae[c.minutiaA].y;
    turnFixedPoint(&x, &y, kc, ks, kTurnCentre, kTurnCentre);
    sx += merged->minutiae[c.minutiaB].x - x;
    sy += merged->minutiae[c.minutiaB].y - y;
    ++used;
  }
  if (used == 0) return;
  // sx / used divides integers before the conversion, so -7 over 2 gives -3.
  result->dx = truncateToInt16(double(sx / used));
  result->dy = truncateToInt16(double(sy / used));
}

int32_t markMaskInterior(const Raster* raster, MinutiaGraph* graph) {
  if (raster == nullptr || graph == nullptr) return 0;
  int32_t passed = 0;
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    GraphMinutia& m = graph->minutiae[i];
    // Each call overwrites every minutia's previous overlap flag.
    m.inOverlap = fourPointInside(raster, m.x, m.y) ? 1 : 0;
    passed += m.inOverlap;
  }
  return passed;
}

int32_t pairMinutiae(MinutiaGraph* q, MinutiaGraph* m, int32_t limit,
                     const GraphMatchResult* result, std::vector<int32_t>* qIndices,
                     std::vector<int32_t>* mIndices) {
  qIndices->clear();
  mIndices->clear();
  // Flags from an earlier step are cleared so they cannot block pairing.
  for (uint32_t i = 0; i < q->minutiaCount; ++i) q->minutiae[i].merged = 0;
  for (uint32_t i = 0; i < m->minutiaCount; ++i) m->minutiae[i].merged = 0;
  auto within = [limit](const GraphMinutia& a, const GraphMinutia& b) {
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    // Distances are truncated before the strict comparison: with limit 8, 7.99 pairs but 8.0 does
    // not.
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)) < limit;
  };
  auto record = [&](int32_t a, int32_t b) {
    q->minutiae[a].merged = 1;
    m->minutiae[b].merged = 1;
    qIndices->push_back(a);
    mIndices->push_back(b);
  };
  if (result != nullptr) {
    const size_t count = std::min<size_t>(result->minutiaCount, result->correspondences.size());
    // The kMaxMergePairs cap spans both passes.
    for (size_t k = 0; k < count && int32_t(qIndices->size()) < kMaxMergePairs; ++k) {
      const int32_t a = result->correspondences[k].minutiaA;
      const int32_t b = result->correspondences[k].minutiaB;
      if (a < 0 || uint32_t(a) >= q->minutiaCount || b < 0 || uint32_t(b) >= m->minutiaCount) {
        continue;
      }
      // Each minutia pairs at most once; the earlier correspondence wins.
      if (q->minutiae[a].merged || m->minutiae[b].merged) continue;
      if (within(q->minutiae[a], m->minutiae[b])) record(a, b);
    }
  }
  // Each unpaired minutia of q takes the first unpaired minutia of m in index order that passes,
  // not the nearest one.
  for (uint32_t j = 0; j < q->minutiaCount && int32_t(qIndices->size()) < kMaxMergePairs; ++j) {
    if (q->minutiae[j].merged) continue;
    for (uint32_t k = 0; k < m->minutiaCount; ++k) {
      const GraphMinutia& b = m->minutiae[k];
      if (b.merged || !within(q->minutiae[j], b)) continue;
      // The difference is not wrapped, so 359 and 1 differ by 358 and are rejected.
      if (std::abs(q->minutiae[j].angle - b.angle) > kPairAngleTolerance) continue;
      record(int32_t(j), int32_t(k));
      break;
    }
  }
  return int32_t(qIndices->size());
}

MinutiaGraph* mergeGraphPair(const MinutiaGraph* sample, MinutiaGraph** mergedIn,
                             const Raster* sampleImage, Raster* mergedImage,
                             const Raster* sampleMask, Raster* mergedMask,
                             GraphMatchResult* result, int32_t step) {
  if (sample == nullptr || mergedIn == nullptr || *mergedIn == nullptr || result == nullptr) {
    return nullptr;
  }
  MinutiaGraph* m = *mergedIn;
  meanPairRotation(result);
  // The copy's angles are turned by minus the mean pair rotation.
  const int32_t r = -result->rotation;
  // This must follow meanPairRotation, because it turns points by the updated rotation.
  meanPairTranslation(result, sample, m);

  FloatMatrixPtr t(fitAffine(sample, m, result));
  // No affine fit: nothing has been changed yet.
  if (!t) return nullptr;
  MinutiaGraphPtr q(copyMinutiaGraph(sample));
  MinutiaGraphPtr out(newMinutiaGraph(kMergedMinutiaCapacity, kMergedEdgeCapacity));
  if (!q || !out) return nullptr;
  try {
    std::vector<int32_t> qIndices, mIndices;
    qIndices.reserve(kMaxMergePairs);
    mIndices.reserve(kMaxMergePairs);
    // q now lies in the merged graph's frame; on failure *mergedIn is still intact.
    if (!mapGraphInverseAffine(q.get(), t.get())) return nullptr;
    for (uint32_t i = 0; i < q->minutiaCount; ++i) {
      q->minutiae[i].angle = int16_t(angleIntoCircle(q->minutiae[i].angle + r));
    }
    for (uint32_t i = 0; i < m->minutiaCount; ++i) m->minutiae[i].merged = 0;

    // The mask path runs only with both masks. It returns false only before any raster changes,
    // and the hull test then sets the flags instead.
    const bool masks = sampleMask != nullptr && mergedMask != nullptr &&
                       markOverlapWithMasks(q.get(), m, t.get(), sampleImage, mergedImage,
                                            sampleMask, mergedMask, step);
    if (!masks) markInsideBothHulls(q.get(), m);

    const int32_t pairs = pairMinutiae(q.get(), m, kPairDistanceLimit, result, &qIndices, &mIndices);
    // Running mean of quality with the merged graph weighted by step: step 2, merged 60 and sample
    // 30 give (120 + 30) / 3 = 50.
    out->quality = uint32_t((uint64_t(step) * m->quality + sample->quality) / uint64_t(step + 1));
    for (int32_t p = 0; p < pairs; ++p) {
      GraphMinutia& a = q->minutiae[qIndices[p]];
      GraphMinutia& b = m->minutiae[mIndices[p]];
      addMinutia(out.get(), mergedPair(a, b), kSameMinutiaRadius);
      a.merged = 1;
      b.merged = 1;
    }
    // The merged graph's unpaired minutiae enter before the sample's.
    carryUnpaired(m, out.get());
    carryUnpaired(q.get(), out.get());
  } catch (const std::bad_alloc&) {
    // *mergedIn is left intact.
    return nullptr;
  }
  updateBounds(out.get());
  buildGraphEdges(out.get(), true, true, 8, 4);
  // The previous merged graph is freed and the caller's pointer cleared only on success.
  freeMinutiaGraph(m);
  *mergedIn = nullptr;
  return out.release();
}

}  // namespace ridgel
