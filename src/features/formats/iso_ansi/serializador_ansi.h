// SerializadorANSI: serializer of the ANSI INCITS 378 finger minutiae record
// (internal code 201), with the system's "SEG" segment block.
#pragma once

#include "features/formats/serializador_template.h"
#include "features/template/template_records.h"

namespace ridgel {

// Stateless; safe from any thread.
class SerializadorANSI final : public SerializadorTemplate {
 public:
  constexpr SerializadorANSI() = default;

  int codigoFormato() const override { return kFormatAnsi; }
  // "FMR"+0.
  bool reconhece(ByteView buffer) const override;
  // The format cannot tell: 0.
  int tamanhoRegistro(ByteView) const override { return 0; }
  unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const override;
  size_t requiredLength(const RdTemplate* t) const override;
  const unsigned char* deserializa(RdTemplate* t, ByteView in) const override;
  int classeImpressao(ByteView) const override { return kClassUnknown; }
  size_t maxRecordLength() const override;
  // The u16 record length of the header.
  size_t declaredLength(ByteView buffer) const override;
};

}  // namespace ridgel
