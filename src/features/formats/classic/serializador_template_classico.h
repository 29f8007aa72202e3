// SerializadorTemplateClassico: serializer of the classic template format (registered; not built yet).
#pragma once

#include "features/formats/pending_serializer.h"

namespace ridgel {

class SerializadorTemplateClassico final : public PendingSerializer {
 public:
  constexpr SerializadorTemplateClassico() = default;
  int codigoFormato() const override { return kFormatClassic; }
};

}  // namespace ridgel
