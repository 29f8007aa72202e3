// The ten pixel-pair patterns that mark ridge endings and bifurcations in a
// binary image (1 = ridge, 0 = valley) scanned two rows (or two columns) at
// a time, and the matching of a scan's successive pairs against them.
#pragma once

#include "nbis/minutiae.h"

namespace ridgel::nbis {

struct FeaturePattern {
  int type;       // kRidgeEnding or kBifurcation
  int appearing;  // kAppearing or kDisappearing
  unsigned char first[2];
  unsigned char second[2];
  unsigned char third[2];
};

inline constexpr int kNumFeatures = 10;

// NBIS's feature_patterns[]; a candidate's feature_id indexes it.
inline constexpr FeaturePattern kFeaturePatterns[kNumFeatures] = {
    {kRidgeEnding, kAppearing, {0, 0}, {0, 1}, {0, 0}},
    {kRidgeEnding, kDisappearing, {0, 0}, {1, 0}, {0, 0}},
    {kBifurcation, kDisappearing, {1, 1}, {0, 1}, {1, 1}},
    {kBifurcation, kAppearing, {1, 1}, {1, 0}, {1, 1}},
    {kBifurcation, kDisappearing, {1, 0}, {0, 1}, {1, 1}},
    {kBifurcation, kDisappearing, {1, 1}, {0, 1}, {1, 0}},
    {kBifurcation, kAppearing, {1, 1}, {1, 0}, {0, 1}},
    {kBifurcation, kAppearing, {0, 1}, {1, 0}, {1, 1}},
    {kBifurcation, kDisappearing, {1, 0}, {0, 1}, {1, 0}},
    {kBifurcation, kAppearing, {0, 1}, {1, 0}, {0, 1}},
};

// The patterns still possible while a scan matches its pairs: bit i stands
// for kFeaturePatterns[i].
using FeatureSet = unsigned;

namespace feature_tables {

// For each pixel pair (p1, p2) of 0/1 values, index p1 * 2 + p2, the
// patterns whose chosen pair it is.
struct PairMasks {
  FeatureSet first[4];
  FeatureSet second[4];
  FeatureSet third[4];
};

inline constexpr PairMasks kPairMasks = [] {
  PairMasks m{};
  for (int i = 0; i < kNumFeatures; ++i) {
    const FeaturePattern& p = kFeaturePatterns[i];
    m.first[p.first[0] * 2 + p.first[1]] |= 1u << i;
    m.second[p.second[0] * 2 + p.second[1]] |= 1u << i;
    m.third[p.third[0] * 2 + p.third[1]] |= 1u << i;
  }
  return m;
}();

// Index of a pixel pair in the masks, or -1 for values other than 0 and 1.
inline int pair_index(unsigned char p1, unsigned char p2) {
  return p1 <= 1 && p2 <= 1 ? p1 * 2 + p2 : -1;
}

}  // namespace feature_tables

// The patterns whose first pair is (p1, p2).
inline FeatureSet match_1st_pair(unsigned char p1, unsigned char p2) {
  const int i = feature_tables::pair_index(p1, p2);
  return i < 0 ? 0u : feature_tables::kPairMasks.first[i];
}

// Those of possible whose second pair is (p1, p2); a pair of one colour
// matches none.
inline FeatureSet match_2nd_pair(unsigned char p1, unsigned char p2, FeatureSet possible) {
  const int i = feature_tables::pair_index(p1, p2);
  return i < 0 || p1 == p2 ? 0u : possible & feature_tables::kPairMasks.second[i];
}

// Those of possible whose third pair is (p1, p2).
inline FeatureSet match_3rd_pair(unsigned char p1, unsigned char p2, FeatureSet possible) {
  const int i = feature_tables::pair_index(p1, p2);
  return i < 0 ? 0u : possible & feature_tables::kPairMasks.third[i];
}

// The first pattern (in table order) of a non-empty set.
inline int first_feature(FeatureSet possible) { return __builtin_ctz(possible); }

}  // namespace ridgel::nbis
