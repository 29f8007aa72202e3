// The comparison pairs of the FVC protocol over samples named by finger and
// impression. Genuine: every unordered pair of impressions of one finger.
// Impostor: impression 1 of each finger against impression 1 of every other
// finger (fvc), or every impression against every impression of every other
// finger (all); each unordered pair once.
#pragma once

#include <cstddef>
#include <vector>

namespace ridgel::eval {

struct SampleId {
  int finger = 0;
  int impression = 0;
};

struct ComparisonPair {
  std::size_t probe = 0;    // the later sample of the two, in list order
  std::size_t gallery = 0;  // the earlier one
  bool genuine = false;
};

std::vector<ComparisonPair> fvcPairs(const std::vector<SampleId>& samples, bool allImpostors);

}  // namespace ridgel::eval
