// Minutia import and direction conversion.
#include "features/extract/minutia_import.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "features/extract/extract_parameters.h"

namespace ridgel {

namespace {

constexpr int kFullCircle = 360;
constexpr int kQuarterTurn = 90;
constexpr double kHalfCircle = 180.0;

}  // namespace

// With 16 directions the unit is 11.25 degrees. Direction 4 gives a = trunc(45 + 90) = 135 and an
// angle of 360 - 135 = 225. Direction 0 gives 270. Direction 24 gives a = 360, so mod is 0, the
// angle is 360, and it is stored as 0. The mod < 0 branch is taken only when unit x direction is
// below -90.
int nbisDirectionToDegrees(int direction, int numDirections) {
  const double unit = kHalfCircle / numDirections;
  const int a = static_cast<int>(std::trunc(unit * direction + kQuarterTurn));
  int mod = a % kFullCircle;
  if (mod < 0) mod += kFullCircle;
  const int angle = kFullCircle - mod;
  return angle == kFullCircle ? 0 : angle;
}

Minutia toTemplateMinutia(const nbis::MINUTIA& m, int numDirections) {
  Minutia out;
  out.x = static_cast<int16_t>(m.x);
  out.y = static_cast<int16_t>(m.y);
  out.type = m.type == nbis::kRidgeEnding ? kMinutiaEnding : kMinutiaBifurcation;
  out.angle = static_cast<int16_t>(nbisDirectionToDegrees(m.direction, numDirections));
  out.curveIndex = 0;
  out.curvePoint = 0;
  return out;
}

int compareReliability(const nbis::MINUTIA& a, const nbis::MINUTIA& b) {
  if (a.reliability > b.reliability) return -1;
  if (a.reliability < b.reliability) return 1;
  return 0;
}

int importMinutiae(RdTemplate& tpl, const nbis::MINUTIAE* list, double reliabilityMin,
                   int minMinutiae, int numDirections) {
  // A null or empty list leaves the template as it is and reports its current count.
  if (list == nullptr || list->num <= 0) return tpl.minutiaCount;
  std::vector<const nbis::MINUTIA*> order(list->list, list->list + list->num);
  // The comparator turns compareReliability's -1 into "less", so the order runs from highest
  // reliability to lowest. Only the pointer copies are sorted.
  std::stable_sort(order.begin(), order.end(), [](const nbis::MINUTIA* a, const nbis::MINUTIA* b) {
    return compareReliability(*a, *b) < 0;
  });

  const int capacity = tpl.limits.maxMinutiae;
  const auto store = [&](const nbis::MINUTIA& m) {
    tpl.adicionaMinucia(toTemplateMinutia(m, numDirections), extract_parameters::kDuplicateRadius);
  };
  std::size_t next = 0;
  // The order is descending, so the first minutia below reliabilityMin ends this pass; every
  // minutia after it is below too.
  while (next < order.size() && tpl.minutiaCount < capacity &&
         order[next]->reliability >= reliabilityMin) {
    store(*order[next++]);
  }
  // This pass resumes at `next`, so no minutia is offered twice. A minutia skipped as a duplicate
  // still uses up its turn, so the loop can run out of minutiae before reaching minMinutiae.
  while (next < order.size() && tpl.minutiaCount < minMinutiae && tpl.minutiaCount < capacity) {
    store(*order[next++]);
  }
  return tpl.minutiaCount;
}

}  // namespace ridgel
