// Template builders for the segment matcher tests: segments given field by
// field, and dense lattices of minutiae.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel::test {

inline constexpr TemplateLimits kLimitesContexto{500, 500, 100, 1000};

struct SegmentoSpec {
  int angulo, comprimento, atributo, direcaoA, direcaoB;
};

// One pair of minutiae per segment (minutia 2k is the segment's first end,
// 2k + 1 its second), with the given directions; the segment fields are
// stored as given, without geometry.
inline std::unique_ptr<RdTemplate> templateDeSegmentos(const std::vector<SegmentoSpec>& specs) {
  auto t = std::make_unique<RdTemplate>(&kLimitesContexto);
  for (const SegmentoSpec& s : specs) {
    Minutia a, b;
    a.x = static_cast<int16_t>(100 + t->minutiaCount);
    a.y = 100;
    a.angle = static_cast<int16_t>(s.direcaoA);
    b.x = a.x;
    b.y = 200;
    b.angle = static_cast<int16_t>(s.direcaoB);
    Segment seg;
    seg.a = static_cast<uint16_t>(t->minutiaCount);
    seg.b = static_cast<uint16_t>(t->minutiaCount + 1);
    seg.angle = static_cast<int16_t>(s.angulo);
    seg.length = static_cast<int16_t>(s.comprimento);
    seg.attribute = static_cast<uint8_t>(s.atributo);
    t->minutiae[t->minutiaCount++] = a;
    t->minutiae[t->minutiaCount++] = b;
    t->segments[t->segmentCount++] = seg;
  }
  return t;
}

// A side x side lattice of minutiae `spacing` pixels apart from (150, 150),
// with angles from angleOf(i), and the `segments` shortest minutia pairs as
// segments (geometry computed, attribute 63), in ascending length.
template <typename AngleOf>
std::unique_ptr<RdTemplate> reticulado(int side, int spacing, int segments, AngleOf angleOf) {
  auto t = std::make_unique<RdTemplate>(&kLimitesContexto);
  for (int i = 0; i < side * side; ++i) {
    Minutia m;
    m.x = static_cast<int16_t>(150 + spacing * (i % side));
    m.y = static_cast<int16_t>(150 + spacing * (i / side));
    m.angle = static_cast<int16_t>(angleOf(i));
    t->minutiae[t->minutiaCount++] = m;
  }
  struct Par {
    int d2, a, b;
  };
  std::vector<Par> pares;
  for (int a = 0; a < t->minutiaCount; ++a) {
    for (int b = a + 1; b < t->minutiaCount; ++b) {
      const int dx = t->minutiae[a].x - t->minutiae[b].x;
      const int dy = t->minutiae[a].y - t->minutiae[b].y;
      pares.push_back({dx * dx + dy * dy, a, b});
    }
  }
  std::stable_sort(pares.begin(), pares.end(), [](const Par& p, const Par& q) { return p.d2 < q.d2; });
  for (int k = 0; k < segments && k < static_cast<int>(pares.size()); ++k) {
    Segment& s = t->segments[t->segmentCount];
    s.a = static_cast<uint16_t>(pares[k].a);
    s.b = static_cast<uint16_t>(pares[k].b);
    s.attribute = kSegmentAttributeUnknown;
    t->calculaSegmento(t->segmentCount++);
  }
  std::stable_sort(t->segments.get(), t->segments.get() + t->segmentCount,
                   [](const Segment& p, const Segment& q) { return p.length < q.length; });
  return t;
}

}  // namespace ridgel::test
