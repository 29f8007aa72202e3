// RdTemplate list editing and search: adding, removing, copying and pruning
// minutiae and segments, with the segment indices kept consistent.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// Slots added past the present capacity when an array is full or not yet allocated.
constexpr int kMinutiaGrowth = 20;
constexpr int kSegmentGrowth = 50;

}  // namespace

// Returns the first minutia within r in both x and y, adding nothing: with r = 2, (12, 9) matches
// (10, 10). Otherwise it appends and returns the new index, or -1 when reserveMinutiae fails.
int RdTemplate::adicionaMinucia(const Minutia& m, int r) {
  for (int i = 0; i < minutiaCount; ++i) {
    if (std::abs(minutiae[i].x - m.x) <= r && std::abs(minutiae[i].y - m.y) <= r) return i;
  }
  if (minutiaCount >= limits.maxMinutiae || !minutiae) {
    if (!reserveMinutiae(std::max(limits.maxMinutiae, minutiaCount) + kMinutiaGrowth)) return -1;
  }
  minutiae[minutiaCount] = m;
  return minutiaCount++;
}

// The same, with minuciasIguais as the match test.
int RdTemplate::adicionaMinuciaExata(const Minutia& m) {
  for (int i = 0; i < minutiaCount; ++i) {
    if (minuciasIguais(minutiae[i], m)) return i;
  }
  if (minutiaCount >= limits.maxMinutiae || !minutiae) {
    if (!reserveMinutiae(std::max(limits.maxMinutiae, minutiaCount) + kMinutiaGrowth)) return -1;
  }
  minutiae[minutiaCount] = m;
  return minutiaCount++;
}

// Segments touching i are dropped and higher indices lowered, so survivors keep their minutiae.
// Removing 2 turns (1, 3) into (1, 2) and drops (2, 5); order is kept.
void RdTemplate::removeMinucia(int i) {
  if (i < 0 || i >= minutiaCount) return;
  int kept = 0;
  for (int k = 0; k < segmentCount; ++k) {
    Segment s = segments[k];
    if (s.a == i || s.b == i) continue;
    if (s.a > i) --s.a;
    if (s.b > i) --s.b;
    segments[kept++] = s;
  }
  segmentCount = kept;
  std::copy(minutiae.get() + i + 1, minutiae.get() + minutiaCount, minutiae.get() + i);
  --minutiaCount;
}

// No duplicate check (procuraSegmento finds one); a failed reservation drops s.
void RdTemplate::adicionaSegmento(const Segment& s) {
  if (segmentCount >= limits.maxSegments || !segments) {
    if (!reserveSegments(std::max(limits.maxSegments, segmentCount) + kSegmentGrowth)) return;
  }
  segments[segmentCount++] = s;
}

// Matches the pair in either orientation.
int RdTemplate::procuraSegmento(int a, int b) const {
  for (int k = 0; k < segmentCount; ++k) {
    const Segment& s = segments[k];
    if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return k;
  }
  return -1;
}

int RdTemplate::contaSegmentosDaMinucia(int i) const {
  int count = 0;
  for (int k = 0; k < segmentCount; ++k) {
    if (segments[k].a == i || segments[k].b == i) ++count;
  }
  return count;
}

// A null array counts as zero entries; the present contents are replaced, and when a reservation
// fails the counts stay unchanged.
void RdTemplate::carregaMinuciasSegmentos(const Minutia* m, const Segment* s, int n, int k) {
  n = (m != nullptr) ? std::max(n, 0) : 0;
  k = (s != nullptr) ? std::max(k, 0) : 0;
  if (!reserveMinutiae(n) || !reserveSegments(k)) return;
  std::copy(m, m + n, minutiae.get());
  std::copy(s, s + k, segments.get());
  minutiaCount = n;
  segmentCount = k;
}

// Two bytes per pair; a pair naming a minutia at or beyond n is skipped. The segment is counted
// before comprimentoSegmento and anguloSegmento work on it by index.
void RdTemplate::carregaMinuciasPares(const Minutia* m, const uint8_t* pairs, int n, int k) {
  n = (m != nullptr) ? std::max(n, 0) : 0;
  k = (pairs != nullptr) ? std::max(k, 0) : 0;
  if (!reserveMinutiae(n) || !reserveSegments(k)) return;
  std::copy(m, m + n, minutiae.get());
  minutiaCount = n;
  segmentCount = 0;
  for (int j = 0; j < k; ++j) {
    const int a = pairs[2 * j];
    const int b = pairs[2 * j + 1];
    if (a >= n || b >= n) continue;
    Segment& s = segments[segmentCount];
    s.a = static_cast<uint16_t>(a);
    s.b = static_cast<uint16_t>(b);
    s.attribute = kSegmentAttributeUnknown;
    const int index = segmentCount++;
    comprimentoSegmento(index);
    anguloSegmento(index);
  }
}

void RdTemplate::copiaMinucias(Minutia* out) const {
  if (out != nullptr) std::copy(minutiae.get(), minutiae.get() + minutiaCount, out);
}

void RdTemplate::copiaSegmentos(Segment* out) const {
  if (out != nullptr) std::copy(segments.get(), segments.get() + segmentCount, out);
}

// The caller's buffer needs 2 * segmentCount bytes; indices are cut to 8 bits.
void RdTemplate::copiaParesSegmentos(uint8_t* out) const {
  if (out == nullptr) return;
  for (int k = 0; k < segmentCount; ++k) {
    out[2 * k] = static_cast<uint8_t>(segments[k].a);
    out[2 * k + 1] = static_cast<uint8_t>(segments[k].b);
  }
}

// Drops the last k segments, clamped: 10 segments with k = 15 leave 0.
int RdTemplate::reduzSegmentos(int k) {
  k = std::clamp(k, 0, segmentCount);
  segmentCount -= k;
  return segmentCount;
}

// As the minutiae come off the end, the surviving segments keep their indices; only segments
// touching the removed minutiae go.
void RdTemplate::removeUltimasMinucias(int k) {
  k = std::clamp(k, 0, minutiaCount);
  const int remaining = minutiaCount - k;
  int kept = 0;
  for (int j = 0; j < segmentCount; ++j) {
    if (segments[j].a < remaining && segments[j].b < remaining) segments[kept++] = segments[j];
  }
  segmentCount = kept;
  minutiaCount = remaining;
}

void RdTemplate::derivaSegmentos() {
  geraSegmentosPadrao();
  for (int k = 0; k < segmentCount; ++k) {
    calculaSegmento(k);
    segments[k].attribute = kSegmentAttributeUnknown;
  }
  ordenaMinucias();
}

// Keeps the n highest recordQuality values in their old order. The stable sort breaks ties toward
// lower indices: qualities 5, 9, 5, 7 with n = 2 keep 9, 7. Segments are then rebuilt from
// scratch.
void RdTemplate::mantemMinuciasDeMaiorQualidade(int n) {
  if (n < 0 || minutiaCount <= n) return;
  std::vector<int> byQuality(static_cast<size_t>(minutiaCount));
  std::iota(byQuality.begin(), byQuality.end(), 0);
  std::stable_sort(byQuality.begin(), byQuality.end(), [this](int a, int b) {
    return minutiae[a].recordQuality > minutiae[b].recordQuality;
  });
  std::vector<bool> keep(static_cast<size_t>(minutiaCount), false);
  for (int i = 0; i < n; ++i) keep[static_cast<size_t>(byQuality[static_cast<size_t>(i)])] = true;
  int kept = 0;
  for (int i = 0; i < minutiaCount; ++i) {
    if (keep[static_cast<size_t>(i)]) minutiae[kept++] = minutiae[i];
  }
  minutiaCount = kept;
  segmentCount = 0;
  derivaSegmentos();
}

// Drops a segment when both ends still have more than k segments; the counts fall as segments go,
// so later choices see the new degrees. With k = 2 and both ends at 3, the first shared segment
// goes, leaving 2 and 2. Segments with an out-of-range end are kept.
void RdTemplate::podaSegmentos(int k) {
  std::vector<int> counts(static_cast<size_t>(std::max(minutiaCount, 0)), 0);
  for (int j = 0; j < segmentCount; ++j) {
    if (segments[j].a < minutiaCount) ++counts[segments[j].a];
    if (segments[j].b < minutiaCount) ++counts[segments[j].b];
  }
  int kept = 0;
  for (int j = 0; j < segmentCount; ++j) {
    const Segment s = segments[j];
    if (s.a < minutiaCount && s.b < minutiaCount && counts[s.a] > k && counts[s.b] > k) {
      --counts[s.a];
      --counts[s.b];
      continue;
    }
    segments[kept++] = s;
  }
  segmentCount = kept;
}

}  // namespace ridgel
