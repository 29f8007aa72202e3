// RdTemplate normalising and geometry: sorting, the frame, translation,
// cropping, rotation and per-segment angle and length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "features/template/rd_template.h"
#include "features/template/template_angles.h"
#include "features/template/template_host_services.h"

namespace ridgel {
namespace {


// Saturates instead of wrapping, so a translation or rotation that carries a coordinate past the
// int16 range pins it at INT16_MIN or INT16_MAX rather than flipping its sign.
int16_t clampToI16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Angle 0..179 of the line from a to b, the undirected rule of the segments.
int undirectedAngle(int xa, int ya, int xb, int yb) {
  // Vertical and horizontal lines are answered exactly before atan2, so their angles never depend
  // on rounding.
  if (xa == xb) return 90;
  if (ya == yb) return 0;
  const double r = std::round(std::atan2(static_cast<double>(yb - ya), static_cast<double>(xb - xa)) *
                              kSegmentDegreesPerRadian);
  // The result is negated because y grows downwards. For example, a=(0,0) and b=(10,-10) give
  // r=-45 and angle 45, while b=(10,10) gives r=45 and angle 180-45=135.
  int angle = r <= 0 ? -static_cast<int>(r) : 180 - static_cast<int>(r);
  // A nearly horizontal line with atan2 near -179.7 degrees rounds to r=-180 and yields 180.
  // Folding it to 0 keeps the result in 0..179.
  if (angle == 180) angle = 0;
  return angle;
}

}  // namespace

// Removes, in one pass, every minutia for which drop(minutia) holds, with its
// segments; remaining segment indices are renumbered.
template <typename Drop>
static void removeMinutiaeWhere(RdTemplate& t, Drop drop) {
  // Maps each old minutia index to its new one, with -1 for a dropped minutia. The max keeps a
  // negative count from sizing the vector.
  std::vector<int> newIndex(static_cast<size_t>(std::max(t.minutiaCount, 0)), -1);
  int kept = 0;
  for (int i = 0; i < t.minutiaCount; ++i) {
    if (drop(t.minutiae[i])) continue;
    newIndex[i] = kept;
    // The compaction runs in place and front to back, so the kept minutiae keep their relative
    // order.
    t.minutiae[kept++] = t.minutiae[i];
  }
  // When nothing was dropped, every index is unchanged and the segments are left exactly as they
  // were.
  if (kept == t.minutiaCount) return;
  int keptSegments = 0;
  for (int k = 0; k < t.segmentCount; ++k) {
    Segment s = t.segments[k];
    // This still compares against the old count, which is why minutiaCount is only updated after
    // the loop. A segment with an out-of-range endpoint is discarded here as well.
    if (s.a >= t.minutiaCount || s.b >= t.minutiaCount) continue;
    if (newIndex[s.a] < 0 || newIndex[s.b] < 0) continue;
    s.a = static_cast<uint16_t>(newIndex[s.a]);
    s.b = static_cast<uint16_t>(newIndex[s.b]);
    t.segments[keptSegments++] = s;
  }
  t.segmentCount = keptSegments;
  t.minutiaCount = kept;
}

void RdTemplate::removeMinutiaeOutsideFrame() {
  // Clearing the low bit rounds the bound down to an even value, so maxX 641 becomes 640 and 500
  // stays 500. A minutia lying exactly on that bound is kept.
  const int frameX = limits.maxX & ~1;
  const int frameY = limits.maxY & ~1;
  removeMinutiaeWhere(*this, [&](const Minutia& m) {
    return m.x < 0 || m.x > frameX || m.y < 0 || m.y > frameY;
  });
}

void RdTemplate::ordenaMinucias() {
  for (int i = 0; i < minutiaCount; ++i) {
    if (minutiae[i].angle == 360) minutiae[i].angle = 0;
  }
  for (int k = 0; k < segmentCount; ++k) {
    Segment& s = segments[k];
    if (s.angle == 180) s.angle = 0;
    // The swap makes a the endpoint with the greater y, which is the lower one in the image. When
    // both y values are equal, the order is left as it is.
    if (s.a < minutiaCount && s.b < minutiaCount && minutiae[s.a].y < minutiae[s.b].y) {
      std::swap(s.a, s.b);
    }
  }
  // A stable sort, so segments of equal length keep their previous relative order.
  std::stable_sort(segments.get(), segments.get() + segmentCount,
                   [](const Segment& l, const Segment& r) { return l.length < r.length; });
  // Pruning runs after the sort. Because removeMinutiaeWhere compacts in order, the segments stay
  // sorted by length.
  removeMinutiaeOutsideFrame();
}

void RdTemplate::translada(int dx, int dy) {
  for (int i = 0; i < minutiaCount; ++i) {
    minutiae[i].x = clampToI16(int64_t{minutiae[i].x} + dx);
    minutiae[i].y = clampToI16(int64_t{minutiae[i].y} + dy);
  }
  // The count is clamped to 0..kMaxPolylinePoints, so a bad pointCount cannot index past the point
  // store.
  const int points = std::clamp(pointCount, 0, kMaxPolylinePoints);
  for (int i = 0; i < points; ++i) {
    store->points[i].x = clampToI16(int64_t{store->points[i].x} + dx);
    store->points[i].y = clampToI16(int64_t{store->points[i].y} + dy);
  }
  // Ridges and curves get the same offset before frame pruning, so they stay aligned with the
  // minutiae.
  transladaCristas(dx, dy);
  removeMinutiaeOutsideFrame();
}

void RdTemplate::transladaCristas(int dx, int dy) {
  auto move = [&](int16_t& x, int16_t& y) {
    x = clampToI16(int64_t{x} + dx);
    y = clampToI16(int64_t{y} + dy);
  };
  if (ridges) {
    for (Ridge& ridge : *ridges) {
      for (RidgePoint& p : ridge.points) {
        move(p.x, p.y);
        if (p.hasLinkA) move(p.linkA.x, p.linkA.y);
        if (p.hasLinkB) move(p.linkB.x, p.linkB.y);
      }
    }
  }
  if (curves) {
    for (int c = 0; c < curveCount; ++c) {
      TemplateCurve& curve = curves[c];
      // Only the first count points of each curve move, bounded by the vector's real size.
      const int used = std::min<int>(curve.count, static_cast<int>(curve.points.size()));
      for (int i = 0; i < used; ++i) move(curve.points[i].x, curve.points[i].y);
    }
  }
}

void RdTemplate::recortaElipse(int wx, int wy, int limit) {
  // The centre is the truncated mean of the minutiae, or the frame centre when there are none. The
  // lambda then keeps points with wx*ex^2 + wy*ey^2 <= limit. For example, wx=4, wy=1 and
  // limit=10000 keep an ellipse with a half-width of 50 and a half-height of 100.
  int64_t cx = limits.maxX / 2, cy = limits.maxY / 2;
  if (minutiaCount > 0) {
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < minutiaCount; ++i) {
      sx += minutiae[i].x;
      sy += minutiae[i].y;
    }
    cx = sx / minutiaCount;
    cy = sy / minutiaCount;
  }
  removeMinutiaeWhere(*this, [&](const Minutia& m) {
    const int64_t ex = cx - m.x, ey = cy - m.y;
    return wx * ex * ex + wy * ey * ey > limit;
  });
}

void RdTemplate::recortaRetangulo(int halfW, int halfH, int cx, int cy) {
  // The rectangle is clipped to 0..maxX and 0..maxY, and all four bounds are inclusive.
  const int64_t left = std::max<int64_t>(int64_t{cx} - halfW, 0);
  const int64_t right = std::min<int64_t>(int64_t{cx} + halfW, limits.maxX);
  const int64_t top = std::max<int64_t>(int64_t{cy} - halfH, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{cy} + halfH, limits.maxY);
  removeMinutiaeWhere(*this, [&](const Minutia& m) {
    return m.x < left || m.x > right || m.y < top || m.y > bottom;
  });
}

void RdTemplate::recortaEmTornoDoCentro(int halfW, int halfH) {
  // An empty template has nothing to crop, and returning here also avoids dividing by zero.
  if (minutiaCount <= 0) return;
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < minutiaCount; ++i) {
    sx += minutiae[i].x;
    sy += minutiae[i].y;
  }
  // The centre is the truncated mean; for example, x values 10 and 15 give 12.
  recortaRetangulo(halfW, halfH, static_cast<int>(sx / minutiaCount),
                   static_cast<int>(sy / minutiaCount));
}

namespace {

// Rotates m by `degrees` about (cx, cy) with the host's sine and cosine.
void rotateMinutia(Minutia& m, int degrees, int cx, int cy, TemplateHostServices& host) {
  // Any degree count is brought into 0..359, so -90 becomes 270.
  const int16_t d = static_cast<int16_t>(((degrees % 360) + 360) % 360);
  // The heading turns opposite to the position. For example, angle 30 with d=90 gives -60, which
  // becomes 300.
  int angle = (m.angle - d) % 360;
  if (angle < 0) angle += 360;
  m.angle = static_cast<int16_t>(angle);
  const double s = host.seno(d);
  const double c = host.cosseno(d);
  const double u = m.x - cx;
  const double v = m.y - cy;
  // This is the rotation matrix about (cx, cy) using the host's tables, with each coordinate
  // rounded and then saturated.
  m.x = clampToI16(int64_t{cx} + arredonda(u * c - v * s));
  m.y = clampToI16(int64_t{cy} + arredonda(u * s + v * c));
}

}  // namespace

// The minutia is a by-value copy rotated about the frame centre. The result is whatever
// adicionaMinuciaExata returns for it.
int RdTemplate::rotacionaMinucia(Minutia m, int degrees, TemplateHostServices& host) {
  rotateMinutia(m, degrees, limits.maxX / 2, limits.maxY / 2, host);
  return adicionaMinuciaExata(m);
}

void RdTemplate::rotaciona(int degrees, TemplateHostServices& host) {
  for (int i = 0; i < minutiaCount; ++i) {
    rotateMinutia(minutiae[i], degrees, limits.maxX / 2, limits.maxY / 2, host);
  }
  // Unlike rotateMinutia, d keeps the sign of degrees here. The loop therefore folds by 180 and
  // swaps a and b on each fold; for example, angle 20 with d=50 gives -30, which becomes 150 with
  // the endpoints swapped once.
  const int d = degrees % 360;
  for (int k = 0; k < segmentCount; ++k) {
    Segment& s = segments[k];
    int angle = s.angle - d;
    while (angle < 0 || angle >= 180) {
      angle += angle < 0 ? 180 : -180;
      std::swap(s.a, s.b);
    }
    s.angle = static_cast<int16_t>(angle);
  }
  // Rotation can carry minutiae off the frame, and pruning them also drops their segments.
  removeMinutiaeOutsideFrame();
}

int RdTemplate::anguloSegmento(int i) {
  if (i < 0 || i >= segmentCount) return 0;
  Segment& s = segments[i];
  if (s.a >= minutiaCount || s.b >= minutiaCount) return 0;
  const Minutia& a = minutiae[s.a];
  const Minutia& b = minutiae[s.b];
  // The angle is stored in the segment as well as returned. A return of 0 cannot be told apart
  // from a bad index.
  s.angle = static_cast<int16_t>(undirectedAngle(a.x, a.y, b.x, b.y));
  return s.angle;
}

void RdTemplate::comprimentoSegmento(int i) {
  if (i < 0 || i >= segmentCount) return;
  Segment& s = segments[i];
  if (s.a >= minutiaCount || s.b >= minutiaCount) return;
  const double dx = minutiae[s.a].x - minutiae[s.b].x;
  const double dy = minutiae[s.a].y - minutiae[s.b].y;
  // Adding 0.5 and then truncating rounds half up; for example, a 3-4 offset gives 5 and a 1-1
  // offset gives 1.
  const double length = std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5);
  s.length = static_cast<int16_t>(std::min(length, double{INT16_MAX}));  // saturates
}

}  // namespace ridgel
