// Format 1, little-endian, length 6 + 7n + 2m:
//   A7 FF 01 | u8 n | n x (i16 x, i16 y, u8 type, i16 angle) | i16 m |
//   m x (u8 a, u8 b)
// Segment length and angle are recomputed on reading.
#include "features/formats/own/serializador_template001.h"

#include "features/formats/own/own_format_common.h"
#include "features/formats/template_content_checks.h"

namespace ridgel {
namespace {

constexpr uint8_t kVersion = 1;
constexpr int kMaxMinutiae = 255;          // u8 count
constexpr int kMaxSegments = 32767;        // i16 count
constexpr size_t kMinutiaBytes = 7;
constexpr size_t kSegmentBytes = 2;
constexpr size_t kFixedBytes = 6;

// n and m from the header, read inside the declared record; false when a
// byte is missing or m is negative.
bool readCounts(ByteView b, int* n, int* m) {
  ByteReader r(b);
  r.skip(3);
  *n = r.u8();
  r.skip(kMinutiaBytes * static_cast<size_t>(*n));
  *m = r.i16le();
  return r.ok() && *m >= 0;
}

}  // namespace

bool SerializadorTemplate001::reconhece(ByteView buffer) const {
  return own_format::hasHeader(buffer, kVersion);
}

int SerializadorTemplate001::tamanhoRegistro(ByteView buffer) const {
  int n = 0, m = 0;
  if (!readCounts(buffer, &n, &m)) return 0;
  return static_cast<int>(kFixedBytes + kMinutiaBytes * n + kSegmentBytes * m);
}

size_t SerializadorTemplate001::maxRecordLength() const {
  return kFixedBytes + kMinutiaBytes * kMaxMinutiae + kSegmentBytes * kMaxSegments;
}

size_t SerializadorTemplate001::declaredLength(ByteView buffer) const {
  const int length = tamanhoRegistro(buffer);
  return length > 0 && static_cast<size_t>(length) <= maxRecordLength()
             ? static_cast<size_t>(length)
             : 0;
}

size_t SerializadorTemplate001::requiredLength(const RdTemplate* t) const {
  if (t == nullptr) return 0;
  const int n = t->minutiaCount;
  const int m = t->segmentCount;
  // A count that does not fit its field cannot be stored. Nor is a record
  // the reader refuses written: one without minutiae or segments, with a
  // segment joining a minutia the template does not hold, or with an angle
  // out of range. Segments join held minutiae, so with at most 255 of them
  // every index fits its one-byte field.
  if (n <= 0 || n > kMaxMinutiae || m <= 0 || m > kMaxSegments) return 0;
  if (!template_checks::segmentsJoinHeldMinutiae(*t) ||
      !template_checks::minutiaAnglesWithin(*t, own_format::kMaxStoredMinutiaAngle)) {
    return 0;
  }
  return kFixedBytes + kMinutiaBytes * n + kSegmentBytes * m;
}

unsigned char* SerializadorTemplate001::serializa(const RdTemplate* t, unsigned char* out,
                                                  int* size) const {
  const size_t length = fittingLength(t, out, size);
  if (length == 0) return nullptr;
  const int n = t->minutiaCount;
  const int m = t->segmentCount;

  ByteWriter w(out, length);
  own_format::writeHeader(w, kVersion);
  w.u8(static_cast<uint8_t>(n));
  for (int i = 0; i < n; ++i) own_format::writeMinutiaFields(w, t->minutiae[i]);
  w.i16le(static_cast<int16_t>(m));
  for (int i = 0; i < m; ++i) {
    w.u8(static_cast<uint8_t>(t->segments[i].a));
    w.u8(static_cast<uint8_t>(t->segments[i].b));
  }
  if (!w.ok()) return nullptr;
  *size = static_cast<int>(length);
  return w.current();
}

const unsigned char* SerializadorTemplate001::deserializa(RdTemplate* t, ByteView in) const {
  if (t == nullptr || !own_format::hasHeader(in, kVersion)) return nullptr;
  ByteReader r(in);
  r.skip(3);
  const int n = r.u8();
  if (!r.ok() || n == 0 || !r.has(kMinutiaBytes * n)) return nullptr;
  if (!t->reserveMinutiae(n)) return nullptr;
  t->minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    if (!own_format::readMinutiaFields(r, *t, &t->minutiae[i])) return nullptr;
  }

  const int m = r.i16le();
  if (!r.ok() || m <= 0 || !r.has(kSegmentBytes * m)) return nullptr;
  if (!t->reserveSegments(m)) return nullptr;
  t->segmentCount = m;
  for (int i = 0; i < m; ++i) {
    Segment& s = t->segments[i];
    s.a = r.u8();
    s.b = r.u8();
    if (s.a >= n || s.b >= n) return nullptr;
    t->calculaSegmento(i);
    s.attribute = kSegmentAttributeUnknown;
  }
  return r.ok() ? r.current() : nullptr;
}

}  // namespace ridgel
