// SerializadorISO: recognition and the glue to the finger record reader
// and writer.
#include "features/formats/iso_ansi/serializador_iso.h"

#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/formats/iso_ansi/finger_record_reader.h"
#include "features/formats/iso_ansi/finger_record_writer.h"

namespace ridgel {

// The size test runs first, so the reserved byte is read only from a buffer at least one ISO
// header long. With that byte nonzero, this test fails, though SerializadorANSI, which skips it,
// can still accept the buffer.
bool SerializadorISO::reconhece(ByteView buffer) const {
  return buffer.size >= kIsoHeaderSize && finger_record::hasIdentifier(buffer) &&
         buffer.data[finger_record::kIsoReservedOffset] == 0;
}

unsigned char* SerializadorISO::serializa(const RdTemplate* t, unsigned char* out,
                                          int* size) const {
  return finger_record::writeIsoRecord(t, out, size);
}

size_t SerializadorISO::requiredLength(const RdTemplate* t) const {
  return finger_record::isoRecordLength(t);
}

// Reading is shared with SerializadorANSI through readRecord; RecordStandard::kIso alone selects
// the ISO layout and its u32 length field.
const unsigned char* SerializadorISO::deserializa(RdTemplate* t, ByteView in) const {
  return finger_record::readRecord(t, in, RecordStandard::kIso);
}

size_t SerializadorISO::maxRecordLength() const {
  return finger_record::maxRecordLength(RecordStandard::kIso);
}

// Unlike ANSI's u16, the header holds the length as u32.
size_t SerializadorISO::declaredLength(ByteView buffer) const {
  return finger_record::declaredRecordLength(buffer, RecordStandard::kIso);
}

}  // namespace ridgel
