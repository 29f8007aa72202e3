// The ten pixel-pair patterns that mark ridge endings and bifurcations in a
// binary image (1 = ridge, 0 = valley) scanned two rows (or two columns) at
// a time, and the matching of a scan's successive pairs against them.
#pragma once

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
extern const FeaturePattern kFeaturePatterns[kNumFeatures];

// The patterns still possible while a scan matches its pairs, in table order.
struct PossibleFeatures {
  int ids[kNumFeatures];
  int count = 0;
};

// Keeps the patterns whose first pair is (p1, p2); returns how many.
int match_1st_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible);

// Keeps those of possible whose second pair is (p1, p2); a pair of one
// colour matches none. Returns how many remain.
int match_2nd_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible);

// Keeps those of possible whose third pair is (p1, p2); returns how many.
int match_3rd_pair(unsigned char p1, unsigned char p2, PossibleFeatures* possible);

}  // namespace ridgel::nbis
