// Format 3, little-endian, length 13 + 9n + 5m + 4P + 4L: everything a
// template holds, the ridge polylines included.
//   A7 FF 03 | u8 quality | u8 class | u16 n |
//   n x (i16 x, i16 y, u8 type, i16 angle, u16 curve word) | i16 m |
//   m x (u16 a, u16 b, u8 attribute) | i16 P | P x (i16 x, i16 y) |
//   i16 L | L x (i16 first, i16 last)
// Curve word: curveIndex in bits 0..14, bit 15 set when the minutia is linked.
#include "features/formats/own/serializador_template003.h"

#include "features/formats/own/own_format_common.h"
#include "features/formats/template_content_checks.h"

namespace ridgel {
namespace {

constexpr uint8_t kVersion = 3;
constexpr size_t kFixedBytes = 13;
constexpr size_t kMinutiaBytes = 9;
constexpr size_t kSegmentBytes = 5;
constexpr size_t kPointBytes = 4;
constexpr size_t kPolylineBytes = 4;
constexpr int kMaxMinutiae = 65535;  // u16 count
constexpr int kMaxI16Count = 32767;  // i16 counts
constexpr uint16_t kLinkedBit = 0x8000;
constexpr uint16_t kCurveIndexMask = 0x7FFF;

struct Counts {
  int n = 0, m = 0, p = 0, l = 0;
};

// The four counts, each read where the header before it says it lies;
// false when a byte is missing or a count is negative.
bool readCounts(ByteView b, Counts* c) {
  ByteReader r(b);
  r.skip(5);
  c->n = r.u16le();
  r.skip(kMinutiaBytes * static_cast<size_t>(c->n));
  c->m = r.i16le();
  if (!r.ok() || c->m < 0) return false;
  r.skip(kSegmentBytes * static_cast<size_t>(c->m));
  c->p = r.i16le();
  if (!r.ok() || c->p < 0) return false;
  r.skip(kPointBytes * static_cast<size_t>(c->p));
  c->l = r.i16le();
  return r.ok() && c->l >= 0;
}

Counts countsOf(const RdTemplate& t) {
  Counts c;
  c.n = t.minutiaCount;
  c.m = t.segmentCount;
  c.p = t.pointCount;
  c.l = t.polylineCount;
  return c;
}

size_t lengthOf(const Counts& c) {
  return kFixedBytes + kMinutiaBytes * c.n + kSegmentBytes * c.m + kPointBytes * c.p +
         kPolylineBytes * c.l;
}

}  // namespace

bool SerializadorTemplate003::reconhece(ByteView buffer) const {
  return own_format::hasHeader(buffer, kVersion);
}

int SerializadorTemplate003::tamanhoRegistro(ByteView buffer) const {
  Counts c;
  return readCounts(buffer, &c) ? static_cast<int>(lengthOf(c)) : 0;
}

size_t SerializadorTemplate003::maxRecordLength() const {
  Counts c;
  c.n = kMaxMinutiae;
  c.m = kMaxI16Count;
  c.p = kMaxI16Count;
  c.l = RdTemplate::kMaxPolylines;
  return lengthOf(c);
}

size_t SerializadorTemplate003::declaredLength(ByteView buffer) const {
  Counts c;
  if (!readCounts(buffer, &c) || c.l > RdTemplate::kMaxPolylines) return 0;
  return lengthOf(c);
}

size_t SerializadorTemplate003::requiredLength(const RdTemplate* t) const {
  if (t == nullptr) return 0;
  const Counts c = countsOf(*t);
  // A count that does not fit its field cannot be stored. Nor is a record
  // the reader refuses written: one without minutiae or segments, with a
  // segment joining a minutia the template does not hold, an angle out of
  // range, or a polyline outside the points.
  if (c.n <= 0 || c.n > kMaxMinutiae || c.m <= 0 || c.m > kMaxI16Count || c.p < 0 ||
      c.p > kMaxI16Count || c.l < 0 || c.l > RdTemplate::kMaxPolylines) {
    return 0;
  }
  if (!template_checks::segmentsJoinHeldMinutiae(*t) ||
      !template_checks::minutiaAnglesWithin(*t, own_format::kMaxStoredMinutiaAngle)) {
    return 0;
  }
  for (int i = 0; i < c.l; ++i) {
    const Polyline& line = t->polylines()[i];
    if (line.first < 0 || line.first > line.last || line.last >= c.p) return 0;
  }
  return lengthOf(c);
}

unsigned char* SerializadorTemplate003::serializa(const RdTemplate* t, unsigned char* out,
                                                  int* size) const {
  const size_t length = fittingLength(t, out, size);
  if (length == 0) return nullptr;
  const Counts c = countsOf(*t);

  ByteWriter w(out, length);
  own_format::writeHeader(w, kVersion);
  w.u8(t->quality);
  w.u8(static_cast<uint8_t>(t->fingerprintClass & 0xFF));
  w.u16le(static_cast<uint16_t>(c.n));
  for (int i = 0; i < c.n; ++i) {
    const Minutia& m = t->minutiae[i];
    own_format::writeMinutiaFields(w, m);
    uint16_t word = static_cast<uint16_t>(m.curveIndex) & kCurveIndexMask;
    if (m.curvePoint != 0) word |= kLinkedBit;
    w.u16le(word);
  }
  w.i16le(static_cast<int16_t>(c.m));
  for (int i = 0; i < c.m; ++i) {
    const Segment& s = t->segments[i];
    w.u16le(s.a);
    w.u16le(s.b);
    w.u8(s.attribute);
  }
  w.i16le(static_cast<int16_t>(c.p));
  for (int i = 0; i < c.p; ++i) {
    w.i16le(t->points()[i].x);
    w.i16le(t->points()[i].y);
  }
  w.i16le(static_cast<int16_t>(c.l));
  for (int i = 0; i < c.l; ++i) {
    w.i16le(static_cast<int16_t>(t->polylines()[i].first));
    w.i16le(static_cast<int16_t>(t->polylines()[i].last));
  }
  if (!w.ok()) return nullptr;
  *size = static_cast<int>(length);
  return w.current();
}

const unsigned char* SerializadorTemplate003::deserializa(RdTemplate* t, ByteView in) const {
  if (t == nullptr || !own_format::hasHeader(in, kVersion)) return nullptr;
  ByteReader r(in);
  r.skip(3);
  t->quality = r.u8();
  t->fingerprintClass = r.u8();

  const int n = r.u16le();
  if (!r.ok() || n == 0 || !r.has(kMinutiaBytes * n)) return nullptr;
  if (!t->reserveMinutiae(n)) return nullptr;
  t->minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    Minutia& m = t->minutiae[i];
    if (!own_format::readMinutiaFields(r, *t, &m)) return nullptr;
    const uint16_t word = r.u16le();
    m.curveIndex = static_cast<int16_t>(word & kCurveIndexMask);
    m.curvePoint = (word & kLinkedBit) ? 1 : 0;
  }

  const int m = r.i16le();
  if (!r.ok() || m <= 0 || !r.has(kSegmentBytes * m)) return nullptr;
  if (!t->reserveSegments(m)) return nullptr;
  t->segmentCount = m;
  for (int i = 0; i < m; ++i) {
    Segment& s = t->segments[i];
    s.a = r.u16le();
    s.b = r.u16le();
    r.u8();  // the stored attribute is not kept
    if (s.a >= n || s.b >= n) return nullptr;
    t->calculaSegmento(i);
    s.attribute = kSegmentAttributeUnknown;
  }

  const int p = r.i16le();
  if (!r.ok() || p < 0 || p > RdTemplate::kMaxPolylinePoints || !r.has(kPointBytes * p)) {
    return nullptr;
  }
  for (int i = 0; i < p; ++i) {
    t->points()[i].x = r.i16le();
    t->points()[i].y = r.i16le();
  }
  t->pointCount = p;

  // Every polyline must lie inside the points just read, first <= last, and
  // the table holds at most kMaxPolylines of them.
  const int l = r.i16le();
  if (!r.ok() || l < 0 || l > RdTemplate::kMaxPolylines || !r.has(kPolylineBytes * l)) {
    return nullptr;
  }
  for (int i = 0; i < l; ++i) {
    const int first = r.i16le();
    const int last = r.i16le();
    if (first < 0 || first > last || last >= p) return nullptr;
    t->polylines()[i].first = first;
    t->polylines()[i].last = last;
  }
  t->polylineCount = l;
  return r.ok() ? r.current() : nullptr;
}

}  // namespace ridgel
