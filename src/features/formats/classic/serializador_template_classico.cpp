// Classic format, little-endian, length 41 + 7n + 10m:
//   i32 10000 | u8 0xFF | i16 version 260 | i16 28 | u8 quality | i16 12 |
//   8 reserved | i32 image height | i32 dpi 500 | i32 class | u8 n |
//   n x (i16 x, i16 y, u8 type, i16 angle) | i32 m |
//   m x (i16 a, i16 b, i16 angle, i16 length, i16 attribute) | i32 0
// Segment angles, lengths and attributes are kept as stored.
#include "features/formats/classic/serializador_template_classico.h"

#include <cmath>
#include <cstdint>

#include "features/formats/template_content_checks.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

constexpr int32_t kLeadWord = 10000;
constexpr uint8_t kMarker = 0xFF;
constexpr int16_t kVersionWritten = 260;
constexpr int16_t kLowestVersion = 257;
constexpr int16_t kFieldAfterVersion = 28;
constexpr int16_t kFieldAfterQuality = 12;
constexpr size_t kReservedBytes = 8;
constexpr int32_t kResolutionWritten = 500;
constexpr int32_t kLowestResolution = 200;
constexpr int kQualityStoredBelow = 128;  // higher (unknown) quality is written as:
constexpr uint8_t kQualityWrittenWhenUnknown = 60;
constexpr int32_t kTrailer = 0;

constexpr size_t kMarkerOffset = 4;
constexpr size_t kVersionOffset = 5;
constexpr size_t kClassOffset = 28;
constexpr size_t kCountOffset = 32;
constexpr size_t kFixedBytes = 41;  // header 33, segment count 4, trailer 4
constexpr size_t kMinutiaBytes = 7;
constexpr size_t kSegmentBytes = 10;

constexpr int kMaxMinutiae = 255;    // u8 count
constexpr int kMaxSegments = 32767;  // hard cap on the i32 count
constexpr int kMaxMinutiaAngle = 360;  // 360 is read as 0
constexpr int kMaxSegmentAngle = 179;

size_t recordLength(int n, int m) {
  return kFixedBytes + kMinutiaBytes * size_t(n) + kSegmentBytes * size_t(m);
}

// n and m from the header, reading only inside the record they declare;
// false when a byte is missing or m is negative or above the cap.
bool readCounts(ByteView b, int* n, int* m) {
  ByteReader r(b);
  r.skip(kCountOffset);
  *n = r.u8();
  r.skip(kMinutiaBytes * size_t(*n));
  const int32_t count = r.i32le();
  if (!r.ok() || count < 0 || count > kMaxSegments) return false;
  *m = count;
  return true;
}

// Rounded length of the image diagonal of t's limits, the longest segment a
// template can hold.
int diagonalOf(const TemplateLimits& limits) {
  const double mx = limits.maxX, my = limits.maxY;
  return static_cast<int>(std::lround(std::sqrt(mx * mx + my * my)));
}

}  // namespace

bool SerializadorTemplateClassico::reconhece(ByteView buffer) const {
  if (buffer.size < kVersionOffset + 2) return false;
  return buffer.data[kMarkerOffset] == kMarker &&
         static_cast<int16_t>(loadU16LE(buffer.data + kVersionOffset)) >= kLowestVersion;
}

int SerializadorTemplateClassico::tamanhoRegistro(ByteView buffer) const {
  int n = 0, m = 0;
  if (!readCounts(buffer, &n, &m)) return 0;
  return static_cast<int>(recordLength(n, m));
}

size_t SerializadorTemplateClassico::maxRecordLength() const {
  return recordLength(kMaxMinutiae, kMaxSegments);
}

size_t SerializadorTemplateClassico::declaredLength(ByteView buffer) const {
  int n = 0, m = 0;
  return readCounts(buffer, &n, &m) ? recordLength(n, m) : 0;
}

int SerializadorTemplateClassico::classeImpressao(ByteView buffer) const {
  ByteReader r(buffer);
  r.skip(kClassOffset);
  const int32_t cls = r.i32le();
  return r.ok() ? cls : kClassUnknown;
}

size_t SerializadorTemplateClassico::requiredLength(const RdTemplate* t) const {
  if (t == nullptr) return 0;
  const int n = t->minutiaCount;
  const int m = t->segmentCount;
  // A count the record cannot carry, or that its reader refuses, is not
  // written; nor is a minutia angle or a segment the reader would refuse
  // (segment lengths and angles are stored as they are, not recomputed).
  if (n <= 0 || n > kMaxMinutiae || m < 0 || m > kMaxSegments) return 0;
  if (!template_checks::minutiaAnglesWithin(*t, kMaxMinutiaAngle)) return 0;
  const int diagonal = diagonalOf(t->limits);
  for (int k = 0; k < m; ++k) {
    const Segment& s = t->segments[k];
    if (s.a >= n || s.b >= n || s.length < 1 || s.length > diagonal || s.angle < 0 ||
        s.angle > kMaxSegmentAngle) {
      return 0;
    }
  }
  return recordLength(n, m);
}

unsigned char* SerializadorTemplateClassico::serializa(const RdTemplate* t, unsigned char* out,
                                                       int* size) const {
  const size_t length = fittingLength(t, out, size);
  if (length == 0) return nullptr;
  const int n = t->minutiaCount;
  const int m = t->segmentCount;

  ByteWriter w(out, length);
  w.i32le(kLeadWord);
  w.u8(kMarker);
  w.i16le(kVersionWritten);
  w.i16le(kFieldAfterVersion);
  w.u8(t->quality < kQualityStoredBelow ? t->quality : kQualityWrittenWhenUnknown);
  w.i16le(kFieldAfterQuality);
  for (size_t i = 0; i < kReservedBytes; ++i) w.u8(0);
  w.i32le(t->height);
  w.i32le(kResolutionWritten);
  w.i32le(t->fingerprintClass);
  w.u8(static_cast<uint8_t>(n));
  for (int i = 0; i < n; ++i) {
    const Minutia& mi = t->minutiae[i];
    w.i16le(mi.x);
    w.i16le(mi.y);
    w.u8(mi.type);
    w.i16le(mi.angle);
  }
  w.i32le(m);
  for (int k = 0; k < m; ++k) {
    const Segment& s = t->segments[k];
    w.i16le(static_cast<int16_t>(s.a));
    w.i16le(static_cast<int16_t>(s.b));
    w.i16le(s.angle);
    w.i16le(s.length);
    w.i16le(s.attribute);
  }
  w.i32le(kTrailer);
  if (!w.ok()) return nullptr;
  *size = static_cast<int>(length);
  return w.current();
}

const unsigned char* SerializadorTemplateClassico::deserializa(RdTemplate* t,
                                                               ByteView in) const {
  if (t == nullptr) return nullptr;
  ByteReader r(in);
  r.skip(kMarkerOffset);
  if (r.u8() != kMarker || !r.ok()) return nullptr;
  const int16_t version = r.i16le();
  if (!r.ok() || version < kLowestVersion) return nullptr;
  r.skip(2);
  const uint8_t quality = r.u8();
  r.skip(2 + kReservedBytes);
  // The image height is not a coordinate and is not kept: the extractor
  // records the caller's height, which may exceed the coordinate limits.
  r.skip(4);
  const int32_t resolution = r.i32le();
  if (!r.ok() || resolution < kLowestResolution) return nullptr;
  const int32_t cls = r.i32le();
  const int n = r.u8();
  if (!r.ok() || n == 0 || !r.has(kMinutiaBytes * size_t(n))) return nullptr;
  t->quality = quality;
  t->fingerprintClass = cls;

  if (!t->reserveMinutiae(n)) return nullptr;
  t->minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    Minutia& mi = t->minutiae[i];
    mi = Minutia{};
    mi.x = r.i16le();
    mi.y = r.i16le();
    mi.type = r.u8();
    mi.angle = r.i16le();
    if (mi.x > t->limits.maxX || mi.y > t->limits.maxY) return nullptr;
    if (mi.angle < 0 || mi.angle > kMaxMinutiaAngle) return nullptr;
    if (mi.angle == kMaxMinutiaAngle) mi.angle = 0;
  }

  // The count is checked against the bytes that follow before anything is
  // allocated (sizes in 64 bits: m may claim up to 2^31 - 1).
  const int32_t m = r.i32le();
  if (!r.ok() || m < 0 || m > kMaxSegments) return nullptr;
  if (!r.has(kSegmentBytes * size_t(m) + sizeof(int32_t))) return nullptr;
  if (!t->reserveSegments(m)) return nullptr;
  t->segmentCount = m;
  const int diagonal = diagonalOf(t->limits);
  for (int k = 0; k < m; ++k) {
    Segment& s = t->segments[k];
    const int16_t a = r.i16le();
    const int16_t b = r.i16le();
    s.angle = r.i16le();
    s.length = r.i16le();
    s.attribute = static_cast<uint8_t>(r.u16le() & 0xFF);
    if (a < 0 || a >= n || b < 0 || b >= n) return nullptr;
    s.a = static_cast<uint16_t>(a);
    s.b = static_cast<uint16_t>(b);
    if (s.length < 1 || s.length > diagonal) return nullptr;
    if (s.angle < 0 || s.angle > kMaxSegmentAngle) return nullptr;
  }
  r.i32le();  // trailer, not tested
  if (!r.ok()) return nullptr;
  if (version != kVersionWritten) t->ordenaMinucias();
  return r.current();
}

}  // namespace ridgel
