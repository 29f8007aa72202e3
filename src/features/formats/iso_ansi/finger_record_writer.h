// Writers of ISO/IEC 19794-2 and ANSI INCITS 378 finger minutiae records,
// built with the minutiae record builder.
#pragma once

#include <cstddef>

namespace ridgel {

class RdTemplate;

namespace finger_record {

// ISO record: one view of the ridge minutiae (types 1 and 2, in template
// order), a core and delta block (type 0x0002) and a "SEG" block (0x1001)
// whose pairs use the ridge minutiae's numbers. *size holds the capacity on
// entry and the record length on success; returns out + length. Null, with
// nothing written and *size unchanged, when the buffer is too small or the
// template cannot be stored: more than 255 ridge minutiae, more than 63
// cores or deltas, a coordinate that is negative or needs more than 14 bits,
// an image size above 65535, or lengths that overflow their fields.
// Segments touching a minutia that is not written are left out. The
// declared width and height are raised to cover every coordinate written.
unsigned char* writeIsoRecord(const RdTemplate* t, unsigned char* out, int* size);

// ANSI record: one view of every minutia in template order (type 2 for
// bifurcations, 1 for all others) and a "SEG" block with the template's own
// indices. Same contract; fails also for more than 255 minutiae or a record
// above 65535 bytes.
unsigned char* writeAnsiRecord(const RdTemplate* t, unsigned char* out, int* size);

// The length of the record the writer would make of t: the capacity it
// needs; 0 when t cannot be stored in that record.
size_t isoRecordLength(const RdTemplate* t);
size_t ansiRecordLength(const RdTemplate* t);

}  // namespace finger_record
}  // namespace ridgel
