// SerializadorANSI: recognition and the glue to the finger record reader
// and writer.
#include "features/formats/iso_ansi/serializador_ansi.h"

#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/formats/iso_ansi/finger_record_reader.h"
#include "features/formats/iso_ansi/finger_record_writer.h"

namespace ridgel {

// Only the identifier is tested, with no size or reserved-byte check, so every buffer that
// SerializadorISO::reconhece accepts is accepted here as well.
bool SerializadorANSI::reconhece(ByteView buffer) const {
  return finger_record::hasIdentifier(buffer);
}

// Returns whatever writeAnsiRecord returns; the ISO writer is a separate function, while reading
// is shared.
unsigned char* SerializadorANSI::serializa(const RdTemplate* t, unsigned char* out,
                                           int* size) const {
  return finger_record::writeAnsiRecord(t, out, size);
}

size_t SerializadorANSI::requiredLength(const RdTemplate* t) const {
  return finger_record::ansiRecordLength(t);
}

// Reading goes through the same readRecord as SerializadorISO; only RecordStandard::kAnsi selects
// the ANSI layout.
const unsigned char* SerializadorANSI::deserializa(RdTemplate* t, ByteView in) const {
  return finger_record::readRecord(t, in, RecordStandard::kAnsi);
}

size_t SerializadorANSI::maxRecordLength() const {
  return finger_record::maxRecordLength(RecordStandard::kAnsi);
}

// The header's length field is u16 in ANSI.
size_t SerializadorANSI::declaredLength(ByteView buffer) const {
  return finger_record::declaredRecordLength(buffer, RecordStandard::kAnsi);
}

}  // namespace ridgel
