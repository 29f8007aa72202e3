// SerializadorTemplate001: format 1 of the library's own template formats
// (little-endian; layout in serializador_template001.cpp).
#pragma once

#include "features/formats/serializador_template.h"

namespace ridgel {

class SerializadorTemplate001 final : public SerializadorTemplate {
 public:
  constexpr SerializadorTemplate001() = default;

  // Reports class 14 for any buffer without reading it, where the ISO and ANSI serializers report
  // kClassUnknown.
  int codigoFormato() const override { return kFormat1; }
  bool reconhece(ByteView buffer) const override;
  // Gives 6 + 7n + 2m from the counts, e.g. n = 10, m = 4 gives 84, and 0 when they cannot be
  // read; declaredLength adds the maximum-length bound.
  int tamanhoRegistro(ByteView buffer) const override;
  unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const override;
  size_t requiredLength(const RdTemplate* t) const override;
  const unsigned char* deserializa(RdTemplate* t, ByteView in) const override;
  int classeImpressao(ByteView) const override { return 14; }
  size_t maxRecordLength() const override;
  size_t declaredLength(ByteView buffer) const override;
};

}  // namespace ridgel
