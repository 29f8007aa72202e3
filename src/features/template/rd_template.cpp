// RdTemplate construction, reset, copy, capacity growth and segment geometry.
#include "features/template/rd_template.h"
#include "features/template/template_angles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace ridgel {
namespace {

constexpr int kDefaultMinutiaCapacity = 255;
constexpr int kDefaultSegmentCapacity = 1500;

// Grows `array` (capacity *capacity) to hold n records, keeping `keep` of them.
template <typename T>
bool growArray(std::unique_ptr<T[]>& array, int32_t* capacity, int n, int keep) {
  if (n < 0) return false;
  if (array && n <= *capacity) return true;
  std::unique_ptr<T[]> bigger(new (std::nothrow) T[n > 0 ? n : 1]);
  if (!bigger) return false;
  // Copies no more than the kept count, the old capacity or n, whichever is smallest.
  int copy = std::min(std::max(keep, 0), std::min(*capacity, n));
  if (array) std::copy(array.get(), array.get() + copy, bigger.get());
  array = std::move(bigger);
  if (n > *capacity) *capacity = n;
  return true;
}

}  // namespace

RdTemplate::RdTemplate() {
  // The polyline store is still allocated here, but the minutia and segment arrays and the ridge
  // vector stay null.
  initialise(TemplateLimits{640, 640, 0, 0}, false);
}

RdTemplate::RdTemplate(int maxMinutiae, int maxSegments) {
  initialise(TemplateLimits{640, 640, maxMinutiae, maxSegments}, true);
}

RdTemplate::RdTemplate(const TemplateLimits* from) {
  // With null limits, the 0 capacities become 255 and 1500 in initialise.
  TemplateLimits l = from ? *from : TemplateLimits{640, 640, 0, 0};
  l.maxX = std::min(l.maxX, RdTemplate::kLargestMaxX);
  l.maxY = std::min(l.maxY, RdTemplate::kLargestMaxY);
  initialise(l, true);
}

void RdTemplate::initialise(const TemplateLimits& l, bool allocate) {
  limits = l;
  // Default-initialised: the 240 KB store is not touched until used.
  store.reset(new PolylineStore);
  if (!allocate) return;
  if (limits.maxMinutiae <= 0) limits.maxMinutiae = kDefaultMinutiaCapacity;
  if (limits.maxSegments <= 0) limits.maxSegments = kDefaultSegmentCapacity;
  // Unlike growArray, these use throwing new, so a failure raises std::bad_alloc out of the
  // constructor.
  minutiae.reset(new Minutia[limits.maxMinutiae]);
  segments.reset(new Segment[limits.maxSegments]);
  ridges.reset(new std::vector<Ridge>());
}

RdTemplate::~RdTemplate() = default;

bool RdTemplate::reserveMinutiae(int n) {
  return growArray(minutiae, &limits.maxMinutiae, n, minutiaCount);
}

bool RdTemplate::reserveSegments(int n) {
  return growArray(segments, &limits.maxSegments, n, segmentCount);
}

// Only the store's counts are reset and its entries are left in place. Freeing curves lets
// constroiCurvas build them again.
void RdTemplate::limpa() {
  minutiaCount = 0;
  segmentCount = 0;
  curveCount = 0;
  quality = kUnknownQuality;
  fingerprintClass = kClassUnknown;
  if (ridges) ridges->clear();
  pointCount = 0;
  polylineCount = 0;
  curves.reset();
  width = kUnknownImageSize;
  height = kUnknownImageSize;
}

RdTemplate* RdTemplate::clona() const {
  try {
    // The copy is allocated with our capacities, so both reserve calls normally find room already.
    std::unique_ptr<RdTemplate> copy(new RdTemplate(&limits));
    // The limits constructor clamps the bounds; the copy keeps ours exactly.
    copy->limits.maxX = limits.maxX;
    copy->limits.maxY = limits.maxY;
    if (!copy->reserveMinutiae(minutiaCount) || !copy->reserveSegments(segmentCount)) {
      return nullptr;
    }
    std::copy(minutiae.get(), minutiae.get() + minutiaCount, copy->minutiae.get());
    std::copy(segments.get(), segments.get() + segmentCount, copy->segments.get());
    copy->minutiaCount = minutiaCount;
    copy->segmentCount = segmentCount;
    copy->quality = quality;
    copy->fingerprintClass = fingerprintClass;
    copy->pointCount = pointCount;
    copy->polylineCount = polylineCount;
    // Counts are clamped to the store's fixed sizes so an out-of-range count cannot run past
    // either array.
    std::copy(store->points, store->points + std::clamp(pointCount, 0, kMaxPolylinePoints),
              copy->store->points);
    std::copy(store->polylines, store->polylines + std::clamp(polylineCount, 0, kMaxPolylines),
              copy->store->polylines);
    if (ridges) *copy->ridges = *ridges;
    // Without built curves the copy's curves stay null and its curveCount 0, so constroiCurvas can
    // build them later.
    if (curves && curveCount > 0) {
      copy->curves.reset(new TemplateCurve[curveCount]);
      std::copy(curves.get(), curves.get() + curveCount, copy->curves.get());
      copy->curveCount = curveCount;
    }
    return copy.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int RdTemplate::tamanhoSerializado() const {
  return 41 + 7 * minutiaCount + 10 * segmentCount;
}

void RdTemplate::calculaSegmento(int i) {
  if (i < 0 || i >= segmentCount) return;
  Segment& s = segments[i];
  if (s.a >= minutiaCount || s.b >= minutiaCount) return;
  const Minutia& pa = minutiae[s.a];
  const Minutia& pb = minutiae[s.b];
  // The difference is a minus b, unlike adicionaSegmentoEntre. Flipping both signs leaves dy/dx
  // and so the undirected angle unchanged.
  const int dx = pa.x - pb.x;
  const int dy = pa.y - pb.y;

  // Integer square root by Newton's iteration from |dx| + |dy|, stopping at
  // the first value that does not decrease. Coincident minutiae give 0.
  const double squared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  // For dx = 3 and dy = 4, g starts at 7, then h is trunc(5.29 + 0.5) = 5. The next h is again 5,
  // which is not below g, so the length is 5.
  double g = std::abs(dx) + std::abs(dy);
  double h = 0.0;
  if (g > 0.0) {
    for (;;) {
      h = std::trunc((squared / g + g) * 0.5 + 0.5);
      if (g > h) {
        g = h;
      } else {
        break;
      }
    }
  }
  // Minutiae at opposite ends of the i16 range are up to 92682 apart; the
  // i16 length saturates.
  s.length = static_cast<int16_t>(std::min(h, double{INT16_MAX}));

  if (dx == 0) {
    s.angle = (dy == 0) ? 0 : 90;
  } else if (dy == 0) {
    s.angle = 0;
  } else {
    // The ratio's atan lies in -90..90 and is folded as in anguloSegmentoEntre: dx = 10 and dy =
    // 10 give r = 45 and angle 135.
    const double r = std::round(std::atan(static_cast<double>(dy) / dx) * kSegmentDegreesPerRadian);
    int angle = r > 0 ? 180 - static_cast<int>(r) : -static_cast<int>(r);
    if (angle == 180) angle = 0;
    s.angle = static_cast<int16_t>(angle);
  }
}

int RdTemplate::geraSegmentosPadrao() {
  return geraSegmentos(kGraphUseDelaunay, kGraphUseNeighbourTriangles, kGraphNeighbours,
                       kGraphMinDistance);
}

void RdTemplate::constroiCurvas() {
  if (curves) return;
  curveCount = 0;
  const int count = std::clamp(polylineCount, 0, kMaxPolylines);
  const int points = std::clamp(pointCount, 0, kMaxPolylinePoints);
  // One curve more than polylines is allocated, though curveCount counts only the polylines. new
  // throws std::bad_alloc here.
  curves.reset(new TemplateCurve[count + 1]);
  for (int i = 0; i < count; ++i) {
    const Polyline& line = store->polylines[i];
    // Curve ids are 1-based, while minutiae address curves by the 0-based curveIndex.
    curves[i].id = i + 1;
    // A range outside the used store stays an empty curve.
    if (line.first >= 0 && line.first <= line.last && line.last < points) {
      curves[i].fromPolyline(store->points, line.first, line.last);
    }
    ++curveCount;
  }
  for (int i = 0; i < minutiaCount; ++i) {
    Minutia& m = minutiae[i];
    if (m.curvePoint != 0 && m.curveIndex >= 0 && m.curveIndex < curveCount) {
      // The last point's index; an empty curve leaves the minutia unlinked.
      const int last = curves[m.curveIndex].used() - 1;
      m.curvePoint = static_cast<int16_t>(last > 0 ? last : 0);
    }
  }
  curvesPainted = 0;
}

}  // namespace ridgel
