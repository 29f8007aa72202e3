// Fuzz target: the second stage on stored templates. The input holds two
// template records (a little-endian u16 gives the first one's length); both
// are read with the matcher's limits, painted into one curve grid, and the
// ridge comparison runs from every minutia pair (at most 64). Curves built
// from any polylines must keep the grid, the walks and the seed queue
// inside their arrays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "features/template/rd_template.h"
#include "fuzz_limits.h"
#include "matching/curves/comparador_curvas.h"
#include "matching/curves/grade_curvas.h"

namespace {

constexpr ridgel::TemplateLimits kLimits{500, 500, 100, 1000};
constexpr int kMaxPairs = 64;

bool readInto(ridgel::RdTemplate& t, const uint8_t* data, size_t size) {
  t.limits.maxX = kLimits.maxX;
  t.limits.maxY = kLimits.maxY;
  return t.deserializeBounded(ridgel::ByteView(data, size)) != nullptr &&
         t.minutiaCount <= kLimits.maxMinutiae;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > ridgel::fuzz::kMaxInput) return 0;
  const size_t first = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  static ridgel::RdTemplate a(&kLimits), b(&kLimits);
  static ridgel::GradeCurvas grid(kLimits.maxY, kLimits.maxX);
  if (!readInto(a, data + 2, first) || !readInto(b, data + 2 + first, size - 2 - first)) return 0;
  grid.pinta(a);
  grid.pinta(b);
  for (int k = 0; k < a.curveCount; ++k) {
    if (a.curves[k].count < 0 || a.curves[k].count > ridgel::TemplateCurve::kMaxPoints) std::abort();
  }
  ridgel::ComparadorCurvas comparator(a, b, a.curves.get(), b.curves.get());
  int pairs = 0;
  for (int32_t i = 0; i < a.minutiaCount && pairs < kMaxPairs; ++i) {
    for (int32_t j = 0; j < b.minutiaCount && pairs < kMaxPairs; ++j, ++pairs) {
      ridgel::ResultadoSegundoEstagio r;
      comparator.compara(r, &i, &j, 1);
      if (r.registros[0].pontosLigados > r.registros[0].pontosTotais) std::abort();
    }
  }
  return 0;
}
