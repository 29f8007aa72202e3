// The serializer registry: seven constant serializer objects in walking
// order, the lookups over them and the public-to-internal format code map.
#include "features/formats/serializer_registry.h"

#include "features/formats/classic/serializador_template_b.h"
#include "features/formats/classic/serializador_template_classico.h"
#include "features/formats/iso_ansi/serializador_ansi.h"
#include "features/formats/iso_ansi/serializador_iso.h"
#include "features/formats/own/serializador_template001.h"
#include "features/formats/own/serializador_template002.h"
#include "features/formats/own/serializador_template003.h"
#include "features/template/template_records.h"

namespace ridgel {
namespace {

// constexpr objects are built at compile time, so the registry is complete
// before any static initialiser of the library runs.
constexpr SerializadorTemplate001 kFormat001;
constexpr SerializadorTemplate002 kFormat002;
constexpr SerializadorTemplate003 kFormat003;
constexpr SerializadorISO kFormatIsoRecord;
constexpr SerializadorANSI kFormatAnsiRecord;
constexpr SerializadorTemplateClassico kFormatClassico;
constexpr SerializadorTemplateB kFormatB;

// Wraps reconhece so that a serializer throwing on odd bytes counts as not recognising them, and
// the lookups below go on to the next serializer instead of letting the exception escape.
bool recognises(const SerializadorTemplate* s, ByteView buffer) {
  try {
    return s->reconhece(buffer);
  } catch (...) {
    return false;
  }
}

}  // namespace

// Every lookup returns the first match, so this order decides which serializer wins when two
// recognise the same bytes. The trailing nullptr is what ends each loop, so it must stay last,
// after exactly kSerializerCount entries.
const SerializadorTemplate* const listaSerializadores[kSerializerCount + 1] = {
    &kFormat001,       &kFormat002,      &kFormat003, &kFormatIsoRecord,
    &kFormatAnsiRecord, &kFormatClassico, &kFormatB,   nullptr,
};

// Compares against codigoFormato, which is an internal code; a public code has to go through
// internalFormatCode first.
const SerializadorTemplate* serializadorPorCodigo(int code) {
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    if (listaSerializadores[i]->codigoFormato() == code) return listaSerializadores[i];
  }
  return nullptr;
}

const SerializadorTemplate* serializadorPorBuffer(ByteView buffer) {
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    if (recognises(listaSerializadores[i], buffer)) return listaSerializadores[i];
  }
  return nullptr;
}

int tamanhoRegistroPorBuffer(ByteView buffer) {
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    const SerializadorTemplate* s = listaSerializadores[i];
    // A recognising serializer that reports length 0 or throws does not end the walk. For example,
    // if an earlier format recognises the bytes but finds its header cut short, a later
    // recognising format still gets to report its length.
    if (!recognises(s, buffer)) continue;
    try {
      const int n = s->tamanhoRegistro(buffer);
      if (n != 0) return n;
    } catch (...) {
    }
  }
  return 0;
}

int classeImpressaoPorBuffer(ByteView buffer) {
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    const SerializadorTemplate* s = listaSerializadores[i];
    if (!recognises(s, buffer)) continue;
    try {
      const int c = s->classeImpressao(buffer);
      // A recognising serializer that reports kClassUnknown, or throws, is skipped in the same
      // way, so a later format that stores a class can still answer.
      if (c != kClassUnknown) return c;
    } catch (...) {
    }
  }
  return kClassUnknown;
}

int internalFormatCode(int publicCode) {
  switch (publicCode) {
    // Public 0 and 1 both select format 1. Public 100 selects the classic format (internal 99),
    // not internal 100, which is the raw dump; no public code reaches the raw dump.
    case 0:
    case 1:
      return kFormat1;
    case 2:
      return kFormat2;
    case 3:
      return kFormat3;
    case 100:
      return kFormatClassic;
    case 200:
      return kFormatIso;
    case 201:
      return kFormatAnsi;
    default:
      return -1;
  }
}

}  // namespace ridgel
