// Building the FVC comparison pairs.
#include "eval/fvc_protocol.h"

namespace ridgel::eval {

std::vector<ComparisonPair> fvcPairs(const std::vector<SampleId>& s, bool allImpostors) {
  std::vector<ComparisonPair> pairs;
  for (std::size_t a = 0; a < s.size(); ++a) {
    for (std::size_t b = a + 1; b < s.size(); ++b) {
      const bool genuine = s[a].finger == s[b].finger;
      // Impostor pairs are skipped unless both samples are impression 1 or allImpostors is set;
      // genuine pairs are always kept.
      if (!genuine && !allImpostors && (s[a].impression != 1 || s[b].impression != 1)) continue;
      // The probe is b, the later sample in list order, so each unordered pair is listed once.
      pairs.push_back({b, a, genuine});
    }
  }
  return pairs;
}

}  // namespace ridgel::eval
