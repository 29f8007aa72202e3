// Raw dump, little-endian, length 8 + 16n + 10m:
//   i32 n | i32 m |
//   n x (i16 x, i16 y, u8 type, u8 0, i16 angle, i16 curveIndex,
//        i16 curvePoint, 4 x u8 0) |
//   m x (u16 a, u16 b, i16 angle, i16 length, u8 attribute, u8 0)
// Reserved bytes are written as zero and ignored on reading.
#include "features/formats/classic/serializador_template_b.h"

#include <cstdint>

#include "features/formats/template_content_checks.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

constexpr size_t kFixedBytes = 8;
constexpr size_t kMinutiaBytes = 16;
constexpr size_t kSegmentBytes = 10;
constexpr size_t kMinutiaReservedTail = 4;
// Segment ends are u16, so no segment can name a minutia past 65535.
constexpr int32_t kMaxMinutiae = 65535;
constexpr int32_t kMaxSegments = 1 << 20;

size_t recordLength(int32_t n, int32_t m) {
  return kFixedBytes + kMinutiaBytes * size_t(n) + kSegmentBytes * size_t(m);
}

bool readCounts(ByteView b, int32_t* n, int32_t* m) {
  ByteReader r(b);
  *n = r.i32le();
  *m = r.i32le();
  return r.ok() && *n >= 0 && *n <= kMaxMinutiae && *m >= 0 && *m <= kMaxSegments;
}

}  // namespace

int SerializadorTemplateB::tamanhoRegistro(ByteView buffer) const {
  int32_t n = 0, m = 0;
  return readCounts(buffer, &n, &m) ? static_cast<int>(recordLength(n, m)) : 0;
}

size_t SerializadorTemplateB::maxRecordLength() const {
  return recordLength(kMaxMinutiae, kMaxSegments);
}

size_t SerializadorTemplateB::declaredLength(ByteView buffer) const {
  int32_t n = 0, m = 0;
  return readCounts(buffer, &n, &m) ? recordLength(n, m) : 0;
}

size_t SerializadorTemplateB::requiredLength(const RdTemplate* t) const {
  if (t == nullptr) return 0;
  const int32_t n = t->minutiaCount;
  const int32_t m = t->segmentCount;
  // The reader refuses a segment joining a minutia the template does not
  // hold, so such a template is not written.
  if (n < 0 || n > kMaxMinutiae || m < 0 || m > kMaxSegments) return 0;
  if (!template_checks::segmentsJoinHeldMinutiae(*t)) return 0;
  return recordLength(n, m);
}

unsigned char* SerializadorTemplateB::serializa(const RdTemplate* t, unsigned char* out,
                                                int* size) const {
  const size_t length = fittingLength(t, out, size);
  if (length == 0) return nullptr;
  const int32_t n = t->minutiaCount;
  const int32_t m = t->segmentCount;

  ByteWriter w(out, length);
  w.i32le(n);
  w.i32le(m);
  for (int i = 0; i < n; ++i) {
    const Minutia& mi = t->minutiae[i];
    w.i16le(mi.x);
    w.i16le(mi.y);
    w.u8(mi.type);
    w.u8(0);
    w.i16le(mi.angle);
    w.i16le(mi.curveIndex);
    w.i16le(mi.curvePoint);
    for (size_t k = 0; k < kMinutiaReservedTail; ++k) w.u8(0);
  }
  for (int k = 0; k < m; ++k) {
    const Segment& s = t->segments[k];
    w.u16le(s.a);
    w.u16le(s.b);
    w.i16le(s.angle);
    w.i16le(s.length);
    w.u8(s.attribute);
    w.u8(0);
  }
  if (!w.ok()) return nullptr;
  *size = static_cast<int>(length);
  return w.current();
}

const unsigned char* SerializadorTemplateB::deserializa(RdTemplate* t, ByteView in) const {
  if (t == nullptr) return nullptr;
  int32_t n = 0, m = 0;
  if (!readCounts(in, &n, &m) || in.size < recordLength(n, m)) return nullptr;
  ByteReader r(in);
  r.skip(kFixedBytes);
  if (!t->reserveMinutiae(n) || !t->reserveSegments(m)) return nullptr;

  t->minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    Minutia& mi = t->minutiae[i];
    mi = Minutia{};
    mi.x = r.i16le();
    mi.y = r.i16le();
    mi.type = r.u8();
    r.skip(1);
    mi.angle = r.i16le();
    mi.curveIndex = r.i16le();
    mi.curvePoint = r.i16le();
    r.skip(kMinutiaReservedTail);
  }
  t->segmentCount = m;
  for (int k = 0; k < m; ++k) {
    Segment& s = t->segments[k];
    s.a = r.u16le();
    s.b = r.u16le();
    s.angle = r.i16le();
    s.length = r.i16le();
    s.attribute = r.u8();
    r.skip(1);
    if (s.a >= n || s.b >= n) return nullptr;
  }
  return r.ok() ? r.current() : nullptr;
}

}  // namespace ridgel
