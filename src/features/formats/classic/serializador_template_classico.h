// SerializadorTemplateClassico: the classic template format, internal code 99
// (public code 100); little-endian, layout in serializador_template_classico.cpp.
#pragma once

#include "features/formats/serializador_template.h"

namespace ridgel {

// Stateless; safe from any number of threads.
class SerializadorTemplateClassico final : public SerializadorTemplate {
 public:
  constexpr SerializadorTemplateClassico() = default;

  int codigoFormato() const override { return kFormatClassic; }
  // Byte 4 is 0xFF and the i16 at offset 5 is above 256.
  bool reconhece(ByteView buffer) const override;
  // 41 + 7n + 10m; 0 when the header is cut short or m is out of range.
  int tamanhoRegistro(ByteView buffer) const override;
  // Null when the buffer is too small or t has more than 255 minutiae or
  // more than 32767 segments.
  unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const override;
  size_t requiredLength(const RdTemplate* t) const override;
  const unsigned char* deserializa(RdTemplate* t, ByteView in) const override;
  // The i32 class field at offset 28; 14 when the header is cut short.
  int classeImpressao(ByteView buffer) const override;
  size_t maxRecordLength() const override;
  size_t declaredLength(ByteView buffer) const override;
};

}  // namespace ridgel
