// The pairs of a context's last match, as the biometric display reads them.
#pragma once

#include <cstdint>

#include "matching/segment/pares_correspondentes.h"

namespace ridgel {

// The pair export of the match (null when the match left none) and the
// numbers of matched minutiae and segments, which say how many of its
// entries are valid. The indices name minutiae and segments of the first
// template of the comparison as the matcher held it: cut to the
// `matcherMinutiae` of highest record quality when it had more (0: no
// limit). Valid until the context's next call.
struct MatchedPairs {
  const ParesCorrespondentes* pairs = nullptr;
  int32_t minutiae = 0;
  int32_t segments = 0;
  int32_t matcherMinutiae = 0;
};

}  // namespace ridgel
