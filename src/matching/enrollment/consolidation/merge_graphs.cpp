// Ranking the samples, merging them one by one onto the reference, and the
// final agreement filter.
#include <memory>
#include <new>

#include "matching/enrollment/consolidation/sample_merge.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph_match/graph_match.h"
#include "matching/enrollment/toolkit/float_matrix.h"
#include "matching/enrollment/toolkit/grid_storage.h"

namespace ridgel {
namespace {

// Starts the best-mean search and marks picked columns of the ranking row; entries at or below it
// are never picked again.
constexpr float kTaken = -9999.0f;

using RasterPtr = toolkit_detail::GridPtr<Raster>;
using ResultPtr = std::unique_ptr<GraphMatchResult, GraphMatchResultDeleter>;

// A copy of the sample without its point lists.
MinutiaGraph* bareCopy(const MinutiaGraph* sample) {
  MinutiaGraph* copy = copyMinutiaGraph(sample);
  if (copy != nullptr) {
    // Only the counts are zeroed; the copy's point storage stays allocated.
    copy->pointCountA = 0;
    copy->pointCountB = 0;
  }
  return copy;
}

// Clone of an optional raster; false only when one was there and could not
// be copied.
bool cloneOptional(const Raster* source, RasterPtr* out) {
  out->reset(source != nullptr ? cloneRaster(source) : nullptr);
  return source == nullptr || *out != nullptr;
}

void handOut(RasterPtr* raster, Raster** out) {
  // release hands ownership out; with a null out pointer the raster stays in its holder and is
  // freed with it.
  if (out != nullptr) *out = raster->release();
}

}  // namespace

GraphMatchParams mergeMatchParams() {
  GraphMatchParams params;
  setConsolidationGraphMatchParams(&params);
  params.pairWeight = 2;
  params.minutiaWeight = -2;
  return params;
}

std::vector<int32_t> rankGraphSamples(MinutiaGraph* const* samples, int32_t n,
                                      const GraphMatchParams& params) {
  std::vector<int32_t> order;
  if (samples == nullptr || n < 1) return order;
  try {
    // A single sample ranks first without any matching, even when it is null.
    if (n == 1) return {0};
    toolkit_detail::GridPtr<FloatMatrix> table(newFloatMatrix(n + 1, n));
    if (!table) return order;
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        float entry = -1.0f;
        if (samples[i] != nullptr && samples[j] != nullptr) {
          GraphMatchResult* raw = nullptr;
          const int32_t score = matchGraphs(samples[i], samples[j], &params, &raw);
          ResultPtr result(raw);
          // The diagonal holds the self-match score. Off-diagonal cells hold the matched minutia
          // count, or the score when the matcher gave no result. A pair with a missing sample
          // stores -1.
          entry = (result && i != j) ? float(result->minutiaCount) : float(score);
        }
        table->rows[i][j] = entry;
      }
    }
    int32_t best = 0;
    float bestMean = kTaken;
    for (int32_t i = 0; i < n; ++i) {
      // A null sample's row sums to -n, so for n = 3 its mean is -1.5, below that of any present
      // sample whose entries are all at least -1.
      float sum = samples[i] == nullptr ? -1.0f : 0.0f;
      for (int32_t j = 0; j < n; ++j) {
        if (j != i) sum += table->rows[i][j];
      }
      // This is n - 1 and is at least 1 here, because n == 1 returned above.
      const float mean = sum / float(n - 1);
      // Column n keeps each row's mean, after the n match columns.
      table->rows[i][n] = mean;
      // A strict comparison keeps the lowest index among equal means.
      if (mean > bestMean) {
        bestMean = mean;
        best = i;
      }
    }
    // The order follows the reference's own row in descending entries, its diagonal included, so
    // the row is consumed as columns are taken; ties go to the lower index.
    float* row = table->rows[best];
    for (int32_t k = 0; k < n; ++k) {
      int32_t pick = -1;
      for (int32_t j = 0; j < n; ++j) {
        if (row[j] > kTaken && (pick < 0 || row[j] > row[pick])) pick = j;
      }
      // Only reached when every column is taken.
      if (pick < 0) break;
      order.push_back(pick);
      row[pick] = kTaken;
    }
  } catch (const std::bad_alloc&) {
    order.clear();
  }
  return order;
}

float agreementThreshold(uint32_t quality) {
  // Quality 61 gives 0.5, 60 and 40 give 0.4, and 39 gives 0.3.
  if (quality > 60) return 0.5f;
  if (quality >= 40) return 0.4f;
  return 0.3f;
}

bool keepMergedMinutia(const GraphMinutia& m, float threshold) {
  if (m.coverCount > 1) {
    // Found 2 of 5 times is 0.4: kept at threshold 0.3 but not at 0.4. A minutia found only once
    // never passes here.
    return float(m.foundCount) / float(m.coverCount) > threshold && m.foundCount >= 2;
  }
  return m.quality > 50;
}

MinutiaGraph* mergeGraphs(MinutiaGraph* const* samples, Raster* const* masks,
                          Raster* const* images, int32_t* n, Raster** mergedImageOut,
                          Raster** mergedMaskOut, int32_t* reference) {
  if (samples == nullptr || n == nullptr || *n < 1) return nullptr;
  const int32_t count = *n;
  auto maskOf = [&](int32_t k) { return masks != nullptr ? masks[k] : nullptr; };
  auto imageOf = [&](int32_t k) { return images != nullptr ? images[k] : nullptr; };
  const GraphMatchParams params = mergeMatchParams();
  // With one sample, no out raster, *n or *reference is written.
  if (count == 1) return samples[0] != nullptr ? bareCopy(samples[0]) : nullptr;

  const std::vector<int32_t> order = rankGraphSamples(samples, count, params);
  if (order.empty() || samples[order[0]] == nullptr) return nullptr;
  const int32_t r = order[0];
  MinutiaGraph* m = copyMinutiaGraph(samples[r]);
  if (m == nullptr) return nullptr;
  MinutiaGraphPtr mergedHolder(m);
  RasterPtr mergedImage, mergedMask;
  // The reference's image and mask are cloned, so the merge steps write copies and never the
  // caller's rasters.
  if (!cloneOptional(imageOf(r), &mergedImage) || !cloneOptional(maskOf(r), &mergedMask)) {
    return nullptr;
  }
  int32_t merged = 1;
  for (size_t i = 1; i < order.size(); ++i) {
    const int32_t k = order[i];
    if (samples[k] == nullptr) continue;
    GraphMatchResult* raw = nullptr;
    // The sample is graph A and the merged graph is graph B, the order mergeGraphPair expects.
    const int32_t score = matchGraphs(samples[k], mergedHolder.get(), &params, &raw);
    ResultPtr result(raw);
    if (score <= kMergeMinScore || !result) continue;
    // Ownership passes to the call, which frees *current and nulls it on success but leaves it on
    // failure.
    MinutiaGraph* current = mergedHolder.release();
    MinutiaGraph* next = mergeGraphPair(samples[k], &current, imageOf(k), mergedImage.get(),
                                        maskOf(k), mergedMask.get(), result.get(), int32_t(i));
    if (next == nullptr) {
      mergedHolder.reset(current);  // the sample admits no alignment: left out
      continue;
    }
    mergedHolder.reset(next);
    ++merged;
  }

  // When no other sample merged, the accumulated graph is dropped. The sample with the most
  // minutiae (first of equals) is returned bare, and *reference is not written.
  if (merged == 1) {
    int32_t b = -1;
    for (int32_t k = 0; k < count; ++k) {
      // b is always found, because samples[r] is non-null.
      if (samples[k] != nullptr && (b < 0 || samples[k]->minutiaCount > samples[b]->minutiaCount)) b = k;
    }
    MinutiaGraph* single = bareCopy(samples[b]);
    if (single == nullptr) return nullptr;
    RasterPtr image, mask;
    // Clone failures are ignored here: the caller just gets a null raster.
    cloneOptional(imageOf(b), &image);
    cloneOptional(maskOf(b), &mask);
    handOut(&image, mergedImageOut);
    handOut(&mask, mergedMaskOut);
    *n = 1;
    return single;
  }

  m = mergedHolder.get();
  MinutiaGraphPtr final(newMinutiaGraph(kMergedMinutiaCapacity, kMergedEdgeCapacity));
  if (!final) return nullptr;
  const float threshold = agreementThreshold(m->quality);
  for (uint32_t i = 0; i < m->minutiaCount; ++i) {
    GraphMinutia& p = m->minutiae[i];
    // The type is recomputed from the accumulated votes; a tie goes to bifurcation.
    p.type = p.typeVotes[kGraphEnding] <= p.typeVotes[kGraphBifurcation] ? kGraphBifurcation
                                                                          : kGraphEnding;
    if (keepMergedMinutia(p, threshold)) addMinutia(final.get(), p, kSameMinutiaRadius);
  }
  final->quality = m->quality;
  updateBounds(final.get());
  buildGraphEdges(final.get(), true, true, 8, 4);
  *n = merged;
  if (reference != nullptr) *reference = r;
  handOut(&mergedImage, mergedImageOut);
  handOut(&mergedMask, mergedMaskOut);
  return final.release();
}

}  // namespace ridgel
