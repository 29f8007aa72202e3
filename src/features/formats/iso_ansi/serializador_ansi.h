// SerializadorANSI: serializer of the ANSI INCITS 378 finger minutiae record (registered; not built yet).
#pragma once

#include "features/formats/pending_serializer.h"

namespace ridgel {

class SerializadorANSI final : public PendingSerializer {
 public:
  constexpr SerializadorANSI() = default;
  int codigoFormato() const override { return kFormatAnsi; }
};

}  // namespace ridgel
