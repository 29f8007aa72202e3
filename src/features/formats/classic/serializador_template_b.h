// SerializadorTemplateB: the raw dump of a template's minutia and segment
// records, internal code 100; never recognised, reachable only directly.
// Little-endian, layout in serializador_template_b.cpp.
#pragma once

#include "features/formats/serializador_template.h"

namespace ridgel {

// Stateless; safe from any number of threads.
class SerializadorTemplateB final : public SerializadorTemplate {
 public:
  constexpr SerializadorTemplateB() = default;

  int codigoFormato() const override { return kFormatRawDump; }
  // Always false: a raw dump is never read through the registry walk.
  bool reconhece(ByteView) const override { return false; }
  // 8 + 16n + 10m from the two leading counts; 0 when they are cut short,
  // negative or above the caps.
  int tamanhoRegistro(ByteView buffer) const override;
  // Null when the buffer is too small or a count is above its cap.
  unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const override;
  size_t requiredLength(const RdTemplate* t) const override;
  // Copies the records in; null for negative or oversized counts, missing
  // bytes, or a segment index outside 0..n-1. No other field is tested.
  const unsigned char* deserializa(RdTemplate* t, ByteView in) const override;
  int classeImpressao(ByteView) const override { return 14; }
  size_t maxRecordLength() const override;
  size_t declaredLength(ByteView buffer) const override;
};

}  // namespace ridgel
