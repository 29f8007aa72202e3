// Reads ISO/IEC 19794-2 and ANSI INCITS 378 finger minutiae records into a
// template. Big-endian, except the little-endian count of the "SEG" block.
#include "features/formats/iso_ansi/finger_record_reader.h"

#include <cstdint>
#include <limits>

#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/template/rd_template.h"

namespace ridgel::finger_record {
namespace {

constexpr int kMaxCoordinate = std::numeric_limits<int16_t>::max();
constexpr size_t kMaxViews = 255;
constexpr size_t kMaxViewMinutiae = 255;
constexpr size_t kMaxExtendedLength = 0xFFFF;
constexpr size_t kSegmentPairSize = 2;
constexpr int kCoreAngleBytes = 1;
constexpr int kDeltaAngleBytes = 3;

size_t headerSize(RecordStandard standard) {
  return standard == RecordStandard::kAnsi ? kAnsiHeaderSize : kIsoHeaderSize;
}

// A record coordinate (14 bits) in template pixels: value x 197 / resolution.
// False when the result does not fit the template's 16-bit coordinates.
bool scaleCoordinate(uint16_t word, uint16_t resolution, int16_t* out) {
  const int32_t scaled =
      static_cast<int32_t>(word & kMaxRecordCoordinate) * kTemplateResolution / resolution;
  if (scaled > kMaxCoordinate) return false;
  *out = static_cast<int16_t>(scaled);
  return true;
}

// Raises the template's coordinate bounds to admit m.
void admit(RdTemplate* t, const Minutia& m) {
  if (m.x >= t->limits.maxX) t->limits.maxX = m.x + 1;
  if (m.y >= t->limits.maxY) t->limits.maxY = m.y + 1;
}

struct Resolution {
  uint16_t x;
  uint16_t y;
};

// The "SEG" block's pairs (after the tag). A count that does not fit the
// block, or a pair naming a minutia the template does not hold, drops every
// segment (they are then derived from the minutiae). False only when the
// segment array cannot grow.
bool readSegments(RdTemplate* t, ByteView data) {
  ByteReader r(data);
  const int m = r.u16le();
  if (!r.ok()) return true;
  t->segmentCount = 0;
  if (m == 0) return true;
  if (!r.has(kSegmentPairSize * static_cast<size_t>(m))) return true;
  if (!t->reserveSegments(m)) return false;
  t->segmentCount = m;
  for (int i = 0; i < m; ++i) {
    Segment& s = t->segments[i];
    s.a = r.u8();
    s.b = r.u8();
    if (s.a >= t->minutiaCount || s.b >= t->minutiaCount) {
      t->segmentCount = 0;
      return true;
    }
    t->calculaSegmento(i);
    s.attribute = kSegmentAttributeUnknown;
  }
  return true;
}

// Appends `count` cores or deltas of `type` (each x word, y word and, when
// the x word's top bits are set, angleBytes angles of which the first is
// used). Points cut short by the block's end are not read. False when a
// coordinate does not fit or the minutia array cannot grow.
bool readCorePoints(RdTemplate* t, ByteReader& r, uint8_t type, int angleBytes,
                    Resolution res) {
  const int count = r.u8() & kCoreDeltaCountMask;
  if (!r.ok() || count == 0) return true;
  if (!t->reserveMinutiae(t->minutiaCount + count)) return false;
  for (int i = 0; i < count; ++i) {
    const uint16_t xWord = r.u16be();
    const uint16_t yWord = r.u16be();
    const bool hasAngle = (xWord >> kTypeShift) != 0;
    uint8_t angleByte = 0;
    if (hasAngle) {
      angleByte = r.u8();
      r.skip(static_cast<size_t>(angleBytes - 1));
    }
    if (!r.ok()) return true;
    Minutia m;
    if (!scaleCoordinate(xWord, res.x, &m.x) || !scaleCoordinate(yWord, res.y, &m.y)) {
      return false;
    }
    m.type = type;
    m.angle = static_cast<int16_t>(hasAngle ? isoAngleDegrees(angleByte) : 0);
    m.curveIndex = 0;
    m.curvePoint = 0;
    admit(t, m);
    t->minutiae[t->minutiaCount++] = m;
  }
  return true;
}

// The ISO core and delta block: cores become type 10, deltas type 11, both
// appended after the minutiae.
bool readCoresDeltas(RdTemplate* t, ByteView data, Resolution res) {
  ByteReader r(data);
  if (!readCorePoints(t, r, kMinutiaCore, kCoreAngleBytes, res)) return false;
  if (!r.ok()) return true;
  return readCorePoints(t, r, kMinutiaDelta, kDeltaAngleBytes, res);
}

bool startsWithSegmentTag(ByteView data) {
  if (data.size < kSegmentTagSize) return false;
  for (size_t i = 0; i < kSegmentTagSize; ++i) {
    if (data.data[i] != kSegmentTag[i]) return false;
  }
  return true;
}

// The bytes the block at `block` occupies, header included, when its length
// field is read in `form`; 0 when the field cannot describe a block.
size_t blockSpan(const unsigned char* block, BlockLengthForm form) {
  const size_t field = loadU16BE(block + 2);
  if (form == BlockLengthForm::kDataOnly) return field + kBlockHeaderSize;
  return field >= kBlockHeaderSize ? field : 0;
}

// True when the blocks in [start, end) of `record`, read in `form`, follow
// one another up to exactly `end`.
bool blocksFillExactly(const unsigned char* record, size_t start, size_t end, BlockLengthForm form) {
  size_t pos = start;
  while (pos < end) {
    if (end - pos < kBlockHeaderSize) return false;
    const size_t span = blockSpan(record + pos, form);
    if (span == 0 || span > end - pos) return false;
    pos += span;
  }
  return true;
}

// How to read the block lengths of one extended data area. Records of other
// software, and those this library wrote before it followed ISO/IEC
// 19794-2:2005, count ISO block lengths either way; the standard's form is
// taken unless only the other one fills the area exactly.
BlockLengthForm readingForm(const unsigned char* record, size_t start, size_t end,
                            RecordStandard standard) {
  const BlockLengthForm preferred = blockLengthForm(standard);
  const BlockLengthForm other = preferred == BlockLengthForm::kDataOnly
                                    ? BlockLengthForm::kWholeBlock
                                    : BlockLengthForm::kDataOnly;
  if (!blocksFillExactly(record, start, end, preferred) &&
      blocksFillExactly(record, start, end, other)) {
    return other;
  }
  return preferred;
}

}  // namespace

size_t maxRecordLength(RecordStandard standard) {
  if (standard == RecordStandard::kAnsi) return 0xFFFF;
  return kIsoHeaderSize + kMaxViews * (kViewHeaderSize + kMinutiaEntrySize * kMaxViewMinutiae +
                                       kExtendedLengthSize + kMaxExtendedLength);
}

size_t declaredRecordLength(ByteView buffer, RecordStandard standard) {
  ByteReader r(buffer);
  r.skip(kLengthOffset);
  const size_t length = standard == RecordStandard::kAnsi ? r.u16be() : r.u32be();
  if (!r.ok() || length < headerSize(standard) || length > maxRecordLength(standard)) return 0;
  return length;
}

const unsigned char* readRecord(RdTemplate* t, ByteView in, RecordStandard standard) {
  const bool ansi = standard == RecordStandard::kAnsi;
  // Identifier "FMR"+0 and version " 20"+0.
  if (t == nullptr || !hasIdentifier(in) || !hasVersion(in)) return nullptr;
  ByteReader head(in);
  head.skip(kLengthOffset);
  const size_t length = ansi ? head.u16be() : head.u32be();
  if (!head.ok() || length == 0 || length > in.size) return nullptr;

  // From here on nothing beyond the declared record is read.
  ByteReader r(in.prefix(length));
  r.skip(head.position());
  if (ansi) r.skip(4);  // product identifier
  r.skip(2);            // capture equipment
  const uint16_t width = r.u16be();
  const uint16_t height = r.u16be();
  const Resolution res{r.u16be(), r.u16be()};
  const uint8_t views = r.u8();
  const uint8_t reserved = r.u8();
  if (!r.ok() || width == 0 || height == 0 || res.x == 0 || res.y == 0 || views == 0 ||
      reserved != 0) {
    return nullptr;
  }
  t->width = width;
  t->height = height;

  // First finger view.
  const uint8_t position = r.u8();
  r.skip(1);  // view number and impression type
  const uint8_t quality = r.u8();
  const int n = r.u8();
  if (!r.ok() || position > kMaxFingerPosition || quality > kMaxRecordQuality) return nullptr;
  if (!ansi && n == 0) return nullptr;
  t->quality = quality;
  if (!r.has(kMinutiaEntrySize * static_cast<size_t>(n))) return nullptr;
  if (!t->reserveMinutiae(n)) return nullptr;
  t->minutiaCount = n;
  for (int i = 0; i < n; ++i) {
    const uint16_t xWord = r.u16be();
    const uint16_t yWord = r.u16be();
    const uint8_t angleByte = r.u8();
    const uint8_t minutiaQuality = r.u8();
    if (minutiaQuality > kMaxRecordQuality) return nullptr;
    if (ansi && angleByte > kMaxAnsiAngleByte) return nullptr;
    Minutia m;
    m.type = static_cast<uint8_t>(xWord >> kTypeShift);
    if (!scaleCoordinate(xWord, res.x, &m.x) || !scaleCoordinate(yWord, res.y, &m.y)) {
      return nullptr;
    }
    m.angle = static_cast<int16_t>(ansi ? ansiAngleDegrees(angleByte) : isoAngleDegrees(angleByte));
    m.curveIndex = 0;
    m.curvePoint = 0;
    m.recordQuality = minutiaQuality;
    admit(t, m);
    t->minutiae[i] = m;
  }

  // Extended data of the first view: walk its blocks. A block whose length
  // field cannot describe it, or that runs past the extended data or the
  // record, ends the walk.
  const size_t extendedLength = r.u16be();
  if (!r.ok()) return nullptr;
  const size_t start = r.position();
  const size_t end = start + extendedLength < length ? start + extendedLength : length;
  const BlockLengthForm form = readingForm(in.data, start, end, standard);
  size_t pos = start;
  while (pos + kBlockHeaderSize <= end) {
    const uint16_t type = loadU16BE(in.data + pos);
    const size_t span = blockSpan(in.data + pos, form);
    if (span == 0 || span > end - pos) break;
    const ByteView data(in.data + pos + kBlockHeaderSize, span - kBlockHeaderSize);
    if (type == kBlockSegments && startsWithSegmentTag(data)) {
      if (!readSegments(t, ByteView(data.data + kSegmentTagSize, data.size - kSegmentTagSize))) {
        return nullptr;
      }
    } else if (!ansi && type == kBlockCoresDeltas) {
      if (!readCoresDeltas(t, data, res)) return nullptr;
    }
    pos += span;
  }
  return in.data + pos;
}

}  // namespace ridgel::finger_record
