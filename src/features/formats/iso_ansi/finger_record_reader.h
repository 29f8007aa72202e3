// Reader of ISO/IEC 19794-2 and ANSI INCITS 378 finger minutiae records:
// the first finger view with its minutiae, the "SEG" segment block and (ISO)
// the core and delta block.
#pragma once

#include <cstddef>

#include "common/byte_io.h"
#include "features/formats/iso_ansi/minutiae_record_builder.h"

namespace ridgel {

class RdTemplate;

namespace finger_record {

// The largest record length a header of this standard can declare for a
// record this system reads: ANSI's 16-bit field, or for ISO 255 views each
// holding 255 minutiae and a full extended data area.
size_t maxRecordLength(RecordStandard standard);

// The record length the header declares (ISO u32, ANSI u16 at offset 8); 0
// when the field is cut short, below the header size or above
// maxRecordLength.
size_t declaredRecordLength(ByteView buffer, RecordStandard standard);

// Reads the first view of the record in `in` into t (which the caller has
// reset). Reads nothing outside `in` nor beyond the length the record
// declares; a record declaring more bytes than `in` holds is refused, bytes
// after the record are ignored. Returns the end of the last extended-data
// block read, or null for an invalid field, a missing byte or a coordinate
// that does not fit the template once scaled to 500 dpi.
const unsigned char* readRecord(RdTemplate* t, ByteView in, RecordStandard standard);

}  // namespace finger_record
}  // namespace ridgel
