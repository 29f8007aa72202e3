// SerializadorISO: serializer of the ISO/IEC 19794-2 finger minutiae record (registered; not built yet).
#pragma once

#include "features/formats/pending_serializer.h"

namespace ridgel {

class SerializadorISO final : public PendingSerializer {
 public:
  constexpr SerializadorISO() = default;
  int codigoFormato() const override { return kFormatIso; }
};

}  // namespace ridgel
