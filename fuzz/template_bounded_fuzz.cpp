// Fuzz target: template bytes of known length. The registry walk
// (deserializeBounded) and every serializer's own entries (reconhece,
// tamanhoRegistro, declaredLength, classeImpressao, deserializa) must read
// nothing outside the input, and a successful read must leave a template
// whose segments and polylines stay inside its own arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "fuzz_limits.h"

namespace {

using ridgel::ByteView;
using ridgel::RdTemplate;

void checkInvariants(const RdTemplate& t) {
  if (t.minutiaCount < 0 || t.minutiaCount > t.limits.maxMinutiae) std::abort();
  if (t.segmentCount < 0 || t.segmentCount > t.limits.maxSegments) std::abort();
  for (int k = 0; k < t.segmentCount; ++k) {
    if (t.segments[k].a >= t.minutiaCount || t.segments[k].b >= t.minutiaCount) std::abort();
  }
  if (t.pointCount < 0 || t.pointCount > RdTemplate::kMaxPolylinePoints) std::abort();
  if (t.polylineCount < 0 || t.polylineCount > RdTemplate::kMaxPolylines) std::abort();
  for (int k = 0; k < t.polylineCount; ++k) {
    const auto& p = t.polylines()[k];
    if (p.first < 0 || p.first > p.last || p.last >= t.pointCount) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  const ByteView in(data, size);
  // One template for every read (each read resets it first), as the
  // matcher's work templates are reused; the coordinate bounds a reader
  // raised are put back before each read so that every input starts alike.
  static RdTemplate t;
  static const ridgel::TemplateLimits initial = t.limits;
  t.limits.maxX = initial.maxX;
  t.limits.maxY = initial.maxY;

  {
    const unsigned char* end = t.deserializeBounded(in);
    if (end != nullptr) {
      if (end < data || end > data + size) std::abort();
      checkInvariants(t);
    }
  }

  for (int i = 0; ridgel::listaSerializadores[i] != nullptr; ++i) {
    const ridgel::SerializadorTemplate* s = ridgel::listaSerializadores[i];
    s->reconhece(in);
    s->tamanhoRegistro(in);
    const size_t declared = s->declaredLength(in);
    if (declared > s->maxRecordLength()) std::abort();
    s->classeImpressao(in);
    t.limpa();
    t.limits.maxX = initial.maxX;
    t.limits.maxY = initial.maxY;
    const unsigned char* end = s->deserializa(&t, in);
    // The raw dump checks nothing but its indices; the other readers must
    // leave a sound template.
    if (end != nullptr) {
      if (end < data || end > data + size) std::abort();
      if (s->codigoFormato() != ridgel::kFormatRawDump) checkInvariants(t);
    }
  }
  return 0;
}
