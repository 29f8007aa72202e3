/*
 * Drives matching of two minutia graphs from candidate edge pairs to a scored consensus. A driver
 * first produces candidates, either by looking B's edges up in a table built over A or by
 * comparing all edges pairwise. bestConsensus then takes each rotation peak of the candidates,
 * thins a fresh copy to that rotation and to the strongest translation, builds a consensus and
 * scores it, keeping the highest score. The general driver then lays B over A for an overlap
 * score, which changes both graphs. Owned objects are held in unique_ptr with deleters that call
 * the matching free functions.
 */
#include "matching/enrollment/graph_match/graph_match.h"

#include <memory>

#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph_match/consensus_scores.h"
#include "matching/enrollment/graph_match/rotation_translation_votes.h"

namespace ridgel {
namespace {

struct ListDeleter {
  void operator()(EdgePairList* p) const { freeEdgePairList(p); }
};
struct ResultDeleter {
  void operator()(GraphMatchResult* p) const { freeGraphMatchResult(p); }
};
struct HistogramDeleter {
  void operator()(EdgeRotationHistogram* p) const { freeRotationHistogram(p); }
};
struct GridDeleter {
  void operator()(EdgeTranslationGrid* p) const { freeTranslationGrid(p); }
};
struct TableDeleter {
  void operator()(EdgeLookupTable* p) const { freeEdgeLookupTable(p); }
};
using ListPtr = std::unique_ptr<EdgePairList, ListDeleter>;
using ResultPtr = std::unique_ptr<GraphMatchResult, ResultDeleter>;

// Graphs with no minutiae or no edges, or with more minutiae than kMaxMatchedMinutiae, are refused
// before any work.
bool matchable(const MinutiaGraph* g) {
  return g->minutiaCount > 0 && g->edgeCount > 0 && g->minutiaCount <= kMaxMatchedMinutiae;
}

struct PeakSettings {
  int32_t rotationPeaks;
  int32_t histogramThreshold;
  int32_t gridThreshold;
};

// Steps shared by both drivers once the candidate list exists: per rotation
// peak, filter a copy, vote its translations when it is large, build and
// score the consensus; keeps the first best result.
int32_t bestConsensus(const EdgePairList* candidates, MinutiaGraph* a, MinutiaGraph* b,
                      const GraphMatchParams* params, const PeakSettings& settings,
                      const GeometryTables* tables, ResultPtr* best) {
  EdgeRotationHistogram* rawHistogram = nullptr;
  if (!buildRotationHistogram(&rawHistogram, candidates, settings.rotationPeaks,
                              settings.histogramThreshold)) {
    return 0;
  }
  std::unique_ptr<EdgeRotationHistogram, HistogramDeleter> histogram(rawHistogram);
  int32_t bestScore = 0;
  // Each peak works on its own copy because both filters remove entries from the list in place.
  for (int32_t slot = 0; slot < settings.rotationPeaks; ++slot) {
    const int16_t rotation = histogram->peaks[size_t(slot)].angle;
    EdgePairList* rawCopy = nullptr;
    if (!copyEdgePairList(&rawCopy, candidates)) {
      best->reset();
      return 0;
    }
    ListPtr copy(rawCopy);
    if (!filterCandidatesAtRotation(copy.get(), a, b, rotation, params, settings.gridThreshold,
                                    tables)) {
      best->reset();
      return 0;
    }
    // With too few pairs left at this rotation, the peak is skipped rather than failing the match.
    if (copy->count < params->minPairs) continue;
    GraphMatchResult* rawResult = nullptr;
    // The consensus is started with zero translation; a peak for which it fails is skipped.
    if (!findConsensus(&rawResult, copy.get(), a, b, rotation, 0, 0, tables)) continue;
    ResultPtr result(rawResult);
    int32_t score = 0;
    scoreConsensus(&score, result.get(), a, b, params->pairWeight, params->minutiaWeight);
    // The strict comparison keeps the earliest peak among equal scores, and a score of 0 never
    // replaces best, so best stays empty when no peak scores above 0.
    if (score > bestScore) {
      bestScore = score;
      *best = std::move(result);
    }
  }
  return bestScore;
}

GeometryTablesPtr trigTables() {
  GeometryTables* raw = nullptr;
  // The build result is not checked here; callers test the returned pointer instead.
  buildTrigTables(&raw);
  return GeometryTablesPtr(raw);
}

}  // namespace

int32_t filterCandidatesAtRotation(EdgePairList* list, const MinutiaGraph* graphA,
                                   const MinutiaGraph* graphB, int16_t rotation,
                                   const GraphMatchParams* params, int32_t gridThreshold,
                                   const GeometryTables* tables) {
  // The tolerance is narrowed to 16 bits before filtering.
  filterPairsByRotation(list, rotation, static_cast<int16_t>(params->rotationTolerance));
  // Small lists skip the translation grid and keep every pair within the rotation tolerance.
  if (list->count < kTranslationGridMinPairs) return 1;
  EdgeTranslationGrid* rawGrid = nullptr;
  if (!buildTranslationGrid(&rawGrid, list, graphA, graphB, rotation, 1, gridThreshold,
                            tables)) {
    return 0;
  }
  std::unique_ptr<EdgeTranslationGrid, GridDeleter> grid(rawGrid);
  // Without a peak the slot reads (0, 0).
  const TranslationPeak peak = grid->peaks.empty() ? TranslationPeak() : grid->peaks[0];
  // The squared tolerance is cast to int16 and then read as unsigned by the filter, so values up
  // to 65535 pass through unchanged.
  filterPairsByTranslation(list, peak.dx, peak.dy,
                           static_cast<int16_t>(params->translationToleranceSq));
  return 1;
}

int32_t matchGraphs(MinutiaGraph* graphA, MinutiaGraph* graphB, const GraphMatchParams* params,
                    GraphMatchResult** result) {
  *result = nullptr;
  if (!matchable(graphA) || !matchable(graphB)) return 0;
  EdgeLookupTable* rawTable = nullptr;
  // A table is built from graph A for this call only and freed on return; matchGraphsIndexed takes
  // a prebuilt table instead.
  if (!buildEdgeLookupTable(&rawTable, graphA, kLookupMaxLength, params->tableAngleMargin,
                            static_cast<int32_t>(params->tableLengthMargin), kLookupSlots)) {
    return 0;
  }
  std::unique_ptr<EdgeLookupTable, TableDeleter> table(rawTable);
  EdgePairList* candidates = nullptr;
  const int32_t score =
      matchGraphsIndexed(table.get(), graphA, graphB, result, params, &candidates);
  // The candidates are not passed out from here, so they are freed even when matching failed after
  // creating them.
  freeEdgePairList(candidates);
  return score;
}

int32_t matchGraphsIndexed(const EdgeLookupTable* table, MinutiaGraph* graphA,
                           MinutiaGraph* graphB, GraphMatchResult** result,
                           const GraphMatchParams* params, EdgePairList** candidates) {
  *result = nullptr;
  *candidates = nullptr;
  if (!matchable(graphA) || !matchable(graphB)) return 0;
  // B's relative angles are computed here because the lookup needs them; A's were computed when
  // buildEdgeLookupTable built the table.
  if (!computeRelativeAngles(graphB)) return 0;
  EdgePairList* rawList = nullptr;
  if (!generateEdgePairsIndexed(&rawList, graphA, graphB, table)) return 0;
  *candidates = rawList;
  // From here on the caller owns *candidates and must free it, even when the return is 0.
  GeometryTablesPtr tables = trigTables();
  if (!tables) return 0;
  ResultPtr best;
  // The same constant serves as both the histogram threshold and the grid threshold.
  const PeakSettings settings{kIndexedRotationPeaks, kIndexedPeakThreshold,
                              kIndexedPeakThreshold};
  const int32_t score = bestConsensus(rawList, graphA, graphB, params, settings, tables.get(), &best);
  *result = best.release();
  return score;
}

int32_t matchGraphsGeneral(MinutiaGraph* graphA, MinutiaGraph* graphB,
                           GraphMatchResult** result, const GraphMatchParams* params,
                           EdgePairList** candidates, int32_t* overlapScore) {
  *result = nullptr;
  *candidates = nullptr;
  *overlapScore = 0;
  if (!matchable(graphA) || !matchable(graphB)) return 0;
  GeometryTablesPtr tables = trigTables();
  // Both graphs' relative angles are computed here, since the all-pairs generators refuse graphs
  // without them.
  if (!tables || !computeRelativeAngles(graphB) || !computeRelativeAngles(graphA)) return 0;
  const SimilarityWeights weights{params->angleWeight, params->lengthWeight, params->kindWeight};
  EdgePairList* rawList = nullptr;
  // The fuzzy generator reuses parameters: tableAngleMargin and angleTolerance as the angle
  // bounds, tableLengthMargin and lengthRatio as the length ratios, and kindLow and kindTolerance
  // as the kind bounds.
  const int32_t made =
      params->generatorMode != 0
          ? generateEdgePairsFuzzy(&rawList, graphA, graphB, weights, params->tableAngleMargin,
                                   params->angleTolerance, params->tableLengthMargin,
                                   params->lengthRatio, params->kindLow, params->kindTolerance,
                                   params->similarityThreshold, params->rotationWindow,
                                   params->reversedPass)
          : generateEdgePairs(&rawList, graphA, graphB, weights, params->angleTolerance,
                              params->lengthRatio, params->kindTolerance,
                              params->similarityThreshold, params->rotationWindow,
                              params->reversedPass);
  if (!made) return 0;
  *candidates = rawList;
  ResultPtr best;
  // Here minPairs serves as both the histogram and the grid threshold, and peakCount sets how many
  // rotation peaks are tried.
  const PeakSettings settings{params->peakCount, params->minPairs, params->minPairs};
  const int32_t score = bestConsensus(rawList, graphA, graphB, params, settings, tables.get(), &best);
  // The overlap runs last because it turns graph B and crops both graphs in place; the consensus
  // above saw them unchanged.
  if (score > 0 && best) {
    scoreOverlap(overlapScore, graphA, graphB, best->rotation, best->dx, best->dy,
                 tables.get());
  }
  *result = best.release();
  return score;
}

int32_t matchGraphsByMode(MinutiaGraph* graphA, MinutiaGraph* graphB, int32_t* score,
                          const GraphMatchParams* params) {
  GraphMatchResult* result = nullptr;
  // Any other mode goes to matchGraphsGeneral, which picks the fuzzy generator for every nonzero
  // mode and the squared one for mode 0.
  if (params->generatorMode == kGeneratorModeIndexed) {
    *score = matchGraphs(graphA, graphB, params, &result);
  } else {
    EdgePairList* candidates = nullptr;
    int32_t overlap = 0;
    *score = matchGraphsGeneral(graphA, graphB, &result, params, &candidates, &overlap);
    freeEdgePairList(candidates);
  }
  // The result is used only to report whether a consensus was found: 2 means one was, 0 means none
  // or failure, and *score holds the driver's score either way.
  const bool scored = result != nullptr;
  freeGraphMatchResult(result);
  return scored ? 2 : 0;
}

}  // namespace ridgel
