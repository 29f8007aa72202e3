// The feature pattern table and the pair matching.
#include "nbis/feature_patterns.h"

#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Each row is a pattern's type, whether it appears or disappears, then its three successive pixel
// pairs; the row index is the feature id, so the order must stay fixed.
const FeaturePattern kFeaturePatterns[kNumFeatures] = {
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

namespace {

// Keeps the ids of possible whose pair chosen by member equals (p1, p2).
int keep_matching(unsigned char p1, unsigned char p2, PossibleFeatures* possible,
                  const unsigned char (FeaturePattern::*member)[2]) {
  // Filters in place: kept never passes i, so each write lands on a slot already read, and
  // survivors keep table order.
  int kept = 0;
  for (int i = 0; i < possible->count; ++i) {
    // member picks the second or third pair of the same row.
    const unsigned char(&pair)[2] = kFeaturePatterns[possible->ids[i]].*member;
    if (pair[0] == p1 && pair[1] == p2) possible->ids[kept++] = possible->ids[i];
  }
  possible->count = kept;
  return kept;
}

}  // namespace

// Resets the set and collects every row in table order; the pair (1, 1) yields ids 2, 3, 5 and 6.
int match_1st_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible) {
  possible->count = 0;
  for (int i = 0; i < kNumFeatures; ++i) {
    if (kFeaturePatterns[i].first[0] == p1 && kFeaturePatterns[i].first[1] == p2) {
      possible->ids[possible->count++] = i;
    }
  }
  return possible->count;
}

int match_2nd_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible) {
  // A same-colour second pair empties the set outright.
  if (p1 == p2) {
    possible->count = 0;
    return 0;
  }
  return keep_matching(p1, p2, possible, &FeaturePattern::second);
}

// No colour check here: third pairs include (0, 0) and (1, 1).
int match_3rd_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible) {
  return keep_matching(p1, p2, possible, &FeaturePattern::third);
}

}  // namespace ridgel::nbis
