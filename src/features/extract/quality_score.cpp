// Quality score of one detection.
#include "features/extract/quality_score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "features/extract/extract_parameters.h"

namespace ridgel {

namespace ep = extract_parameters;

int computeQualityScore(const int* qualityMap, int mapWidth, int mapHeight,
                        const nbis::MINUTIAE* minutiae) {
  int64_t usable = 0;
  int64_t best = 0;
  if (qualityMap != nullptr && mapWidth > 0 && mapHeight > 0) {
    // The product is taken in 64 bits so that large maps do not overflow int.
    const int64_t blocks = int64_t{mapWidth} * mapHeight;
    for (int64_t i = 0; i < blocks; ++i) {
      if (qualityMap[i] > 0) ++usable;
      if (qualityMap[i] == ep::kBestQualityBlock) ++best;
    }
  }
  const int count = minutiae == nullptr ? 0 : minutiae->num;
  // Both divisions below need P and N above 0.
  if (usable == 0 || count <= 0) return 0;
  int reliable = 0;
  for (int i = 0; i < count; ++i) {
    if (minutiae->list[i]->reliability >= ep::kQualityReliableMinutia) ++reliable;
  }
  // Take 200 usable blocks, 120 of them best, and 40 minutiae, 30 of them reliable. The score is
  // 60 + 22.5 = 82.5, truncated to 82. The highest possible sum is 130, which is capped at 100.
  const double score = ep::kBlockShareWeight * static_cast<double>(best) / usable +
                       ep::kReliableShareWeight * reliable / count;
  return std::min(static_cast<int>(std::trunc(score)), ep::kMaxQuality);
}

}  // namespace ridgel
