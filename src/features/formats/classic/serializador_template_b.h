// SerializadorTemplateB: serializer of the raw dump format (registered; not built yet).
#pragma once

#include "features/formats/pending_serializer.h"

namespace ridgel {

class SerializadorTemplateB final : public PendingSerializer {
 public:
  constexpr SerializadorTemplateB() = default;
  int codigoFormato() const override { return kFormatRawDump; }
};

}  // namespace ridgel
