// Pieces shared by the library's own formats 1, 2 and 3: the magic bytes,
// header recognition and the minutia field checks of the readers.
#pragma once

#include <cstdint>

#include "common/byte_io.h"
#include "features/template/rd_template.h"

namespace ridgel::own_format {

constexpr uint8_t kMagic0 = 0xA7;
constexpr uint8_t kMagic1 = 0xFF;
// A minutia angle above this is rejected; 360 is normalised to 0 later.
constexpr int kMaxStoredMinutiaAngle = 360;

// True when the buffer starts A7 FF <version>.
inline bool hasHeader(ByteView b, uint8_t version) {
  return b.size >= 3 && b.data[0] == kMagic0 && b.data[1] == kMagic1 && b.data[2] == version;
}

inline void writeHeader(ByteWriter& w, uint8_t version) {
  w.u8(kMagic0);
  w.u8(kMagic1);
  w.u8(version);
}

// Reads x, y, type, angle of one minutia and checks them against t's
// limits; false when a byte is missing or a field is out of range. The
// fields the record does not hold (the record quality among them) start
// from their defaults, never from what the slot held before.
inline bool readMinutiaFields(ByteReader& r, const RdTemplate& t, Minutia* m) {
  *m = Minutia{};
  m->x = r.i16le();
  m->y = r.i16le();
  m->type = r.u8();
  m->angle = r.i16le();
  m->curveIndex = 0;
  m->curvePoint = 0;
  if (!r.ok()) return false;
  if (m->x >= t.limits.maxX || m->y >= t.limits.maxY) return false;
  if (m->angle < 0 || m->angle > kMaxStoredMinutiaAngle) return false;
  return true;
}

inline void writeMinutiaFields(ByteWriter& w, const Minutia& m) {
  w.i16le(m.x);
  w.i16le(m.y);
  w.u8(m.type);
  w.i16le(m.angle);
}

}  // namespace ridgel::own_format
