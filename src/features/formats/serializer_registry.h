// The serializer registry listaSerializadores (formats 1, 2, 3, ISO, ANSI,
// classic, raw dump, then null), its lookups and the map from public
// RdTemplateFormat codes to internal format codes.
#pragma once

#include "common/byte_io.h"
#include "features/formats/serializador_template.h"

namespace ridgel {

constexpr int kSerializerCount = 7;

// The seven serializers in walking order, then a null pointer that ends
// every walk. Built before any other code runs; never changes; the objects
// live until the process ends.
extern const SerializadorTemplate* const listaSerializadores[kSerializerCount + 1];

// The first serializer whose codigoFormato equals code, or null.
const SerializadorTemplate* serializadorPorCodigo(int code);
// The first serializer that recognises the buffer, or null.
const SerializadorTemplate* serializadorPorBuffer(ByteView buffer);
// The first non-zero tamanhoRegistro of a serializer that recognises the
// buffer, else 0.
int tamanhoRegistroPorBuffer(ByteView buffer);
// The first classeImpressao other than 14 of a serializer that recognises
// the buffer, else 14.
int classeImpressaoPorBuffer(ByteView buffer);

// Public RdTemplateFormat code -> internal code: 0 and 1 -> 1, 2, 3, 200,
// 201 unchanged, 100 -> 99 (classic). -1 for any other code.
int internalFormatCode(int publicCode);

}  // namespace ridgel
