// PendingSerializer: the base of a registered format whose reader and writer
// are not built yet: it recognises nothing, reads nothing and writes nothing.
#pragma once

#include "features/formats/serializador_template.h"

namespace ridgel {

class PendingSerializer : public SerializadorTemplate {
 public:
  bool reconhece(ByteView) const override { return false; }
  int tamanhoRegistro(ByteView) const override { return 0; }
  unsigned char* serializa(const RdTemplate*, unsigned char*, int*) const override {
    return nullptr;
  }
  const unsigned char* deserializa(RdTemplate*, ByteView) const override { return nullptr; }
  int classeImpressao(ByteView) const override { return 14; }
  size_t maxRecordLength() const override { return 0; }
  size_t declaredLength(ByteView) const override { return 0; }

 protected:
  constexpr PendingSerializer() = default;
};

}  // namespace ridgel
