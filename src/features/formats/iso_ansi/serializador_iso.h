// SerializadorISO: serializer of the ISO/IEC 19794-2 finger minutiae record
// (internal code 200), with the system's "SEG" segment block.
#pragma once

#include "features/formats/serializador_template.h"
#include "features/template/template_records.h"

namespace ridgel {

// Stateless; safe from any thread.
class SerializadorISO final : public SerializadorTemplate {
 public:
  constexpr SerializadorISO() = default;

  int codigoFormato() const override { return kFormatIso; }
  // "FMR"+0 and byte 23 (reserved in ISO) is 0.
  bool reconhece(ByteView buffer) const override;
  // The format cannot tell: 0.
  int tamanhoRegistro(ByteView) const override { return 0; }
  unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const override;
  size_t requiredLength(const RdTemplate* t) const override;
  const unsigned char* deserializa(RdTemplate* t, ByteView in) const override;
  int classeImpressao(ByteView) const override { return kClassUnknown; }
  size_t maxRecordLength() const override;
  // The u32 record length of the header.
  size_t declaredLength(ByteView buffer) const override;
};

}  // namespace ridgel
