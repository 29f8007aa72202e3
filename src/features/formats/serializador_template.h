// SerializadorTemplate: the interface of one stored template format. Each
// format is one stateless object in the registry (serializer_registry.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_io.h"

namespace ridgel {

class RdTemplate;

// Internal format codes.
enum TemplateFormatCode : int {
  kFormat1 = 1,
  kFormat2 = 2,
  kFormat3 = 3,
  kFormatClassic = 99,
  kFormatRawDump = 100,
  kFormatIso = 200,
  kFormatAnsi = 201,
};

// Stateless and immutable: safe to use from any number of threads. The
// registry's objects are constexpr and never deleted, so the destructor is
// protected and trivial: concrete serializers hold no data and keep the
// implicit constexpr default constructor.
//
// Readers take the bytes as a ByteView and never look outside it. When the
// caller does not know the length (the C API), RdTemplate passes a view of
// maxRecordLength() bytes; a reader must then touch only bytes inside the
// record its own header declares, reading the header front to back and
// checking each declared count before using it.
class SerializadorTemplate {
 public:
  // The internal format code.
  virtual int codigoFormato() const = 0;
  // True when the first bytes are a record of this format.
  virtual bool reconhece(ByteView buffer) const = 0;
  // The record length computed from its header; 0 when the format cannot
  // tell or the header is cut short.
  virtual int tamanhoRegistro(ByteView buffer) const = 0;
  // Writes t. *size holds the capacity on entry and the record length on
  // success. Null, with nothing written and *size unchanged, when the
  // buffer is too small or t cannot be stored in this format;
  // requiredLength tells the two apart.
  virtual unsigned char* serializa(const RdTemplate* t, unsigned char* out, int* size) const = 0;
  // The smallest capacity with which serializa writes t; 0 when t cannot be
  // stored in this format whatever the capacity: a count or value its fields
  // cannot hold, or a record its reader refuses whatever limits it reads
  // with (no minutiae, no segments where the format needs them, a segment
  // joining a minutia t does not hold, an angle out of range, ...). Minutia
  // coordinates are not checked: a reader checks them against the limits of
  // the template it reads into, which the writer does not know.
  virtual size_t requiredLength(const RdTemplate* t) const = 0;
  // Reads a record into t (which the caller has reset). Returns the end of
  // the consumed bytes, or null at the first invalid field or missing byte
  // (t is then partly filled).
  virtual const unsigned char* deserializa(RdTemplate* t, ByteView in) const = 0;
  // The FingerprintClass stored in the record; 14 when the format has none.
  virtual int classeImpressao(ByteView buffer) const = 0;

  // The largest record this format can declare (its hard maximum).
  virtual size_t maxRecordLength() const = 0;
  // The length the header declares, read only inside that declared record
  // and within `buffer`; 0 when it is unreadable, cut short, or above
  // maxRecordLength(). This bounds reads of length-less input.
  virtual size_t declaredLength(ByteView buffer) const {
    int n = tamanhoRegistro(buffer);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }

 protected:
  constexpr SerializadorTemplate() = default;
  ~SerializadorTemplate() = default;

  // The record length of t when it fits a buffer of *size bytes; 0 when an
  // argument is null, t cannot be stored or the buffer is too small. For
  // the writers whose record length is requiredLength.
  size_t fittingLength(const RdTemplate* t, const unsigned char* out, const int* size) const {
    if (t == nullptr || out == nullptr || size == nullptr || *size < 0) return 0;
    const size_t length = requiredLength(t);
    return length <= static_cast<size_t>(*size) ? length : 0;
  }
};

}  // namespace ridgel
