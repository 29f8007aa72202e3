// Format 2, little-endian, length 8 + 3e: minutiae only, relative to an origin.
//   A7 FF 02 | i16 x0 | i16 y0 | u8 e | e x (u8 (x-x0)/2, u8 (y-y0)/2, u8 angle/2)
// The writer takes the smallest x and y of the minutiae it writes, on the
// grid of the mean position - 255, as the origin (see serializa); the reader
// takes any origin.
// The writer shrinks the record to the caller's buffer; segments are derived
// again when the record is read.
#include "features/formats/own/serializador_template002.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "features/formats/own/own_format_common.h"

namespace ridgel {
namespace {

constexpr uint8_t kVersion = 2;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kEntryBytes = 3;
constexpr int kMaxEntries = 255;       // u8 count
constexpr int kOriginOffset = 255;     // window corner = mean position - 255
constexpr int kWindowSpan = 509;       // largest offset from the origin
constexpr int kLargestStoredAngle = 359;

bool fitsI16(int64_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// Which minutiae a record can hold, and the grid of even offsets their
// positions are stored on. A fresh template: the minutiae within 509 pixels
// right of and below the mean position - 255, on that corner's grid. A
// template whose minutiae already lie on one grid (every x of one parity,
// every y of one parity) inside a box 509 pixels wide and high, as every
// record read back does: all of them, on their own grid, so writing it again
// picks the same minutiae at the same positions.
struct Window {
  bool whole = false;
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t gridX = 0;  // a position on the grid the record is stored on
  int64_t gridY = 0;
  int count = 0;  // minutiae inside

  bool holds(const Minutia& m) const {
    if (whole) return true;
    const int64_t dx = m.x - x0, dy = m.y - y0;
    return dx >= 0 && dx <= kWindowSpan && dy >= 0 && dy <= kWindowSpan;
  }
};

// False when t has no minutiae or the mean window's corner does not fit i16.
bool windowOf(const RdTemplate& t, Window* w) {
  const int n = t.minutiaCount;
  if (n <= 0) return false;
  int64_t sumX = 0, sumY = 0;
  const int firstX = t.minutiae[0].x, firstY = t.minutiae[0].y;
  int minX = firstX, maxX = firstX, minY = firstY, maxY = firstY;
  bool oneGrid = true;
  for (int i = 0; i < n; ++i) {
    const Minutia& m = t.minutiae[i];
    sumX += m.x;
    sumY += m.y;
    minX = std::min<int>(minX, m.x);
    maxX = std::max<int>(maxX, m.x);
    minY = std::min<int>(minY, m.y);
    maxY = std::max<int>(maxY, m.y);
    oneGrid = oneGrid && ((m.x - firstX) & 1) == 0 && ((m.y - firstY) & 1) == 0;
  }
  w->x0 = sumX / n - kOriginOffset;
  w->y0 = sumY / n - kOriginOffset;
  if (!fitsI16(w->x0) || !fitsI16(w->y0)) return false;
  w->whole = oneGrid && maxX - minX <= kWindowSpan && maxY - minY <= kWindowSpan;
  w->gridX = w->whole ? minX : w->x0;
  w->gridY = w->whole ? minY : w->y0;
  w->count = 0;
  for (int i = 0; i < n; ++i) w->count += w->holds(t.minutiae[i]) ? 1 : 0;
  return true;
}

}  // namespace

bool SerializadorTemplate002::reconhece(ByteView buffer) const {
  return own_format::hasHeader(buffer, kVersion);
}

int SerializadorTemplate002::tamanhoRegistro(ByteView buffer) const {
  if (buffer.size < kHeaderBytes) return 0;
  return static_cast<int>(kHeaderBytes + kEntryBytes * buffer.data[7]);
}

size_t SerializadorTemplate002::maxRecordLength() const {
  return kHeaderBytes + kEntryBytes * kMaxEntries;
}

size_t SerializadorTemplate002::declaredLength(ByteView buffer) const {
  const int length = tamanhoRegistro(buffer);
  return length > 0 ? static_cast<size_t>(length) : 0;
}

size_t SerializadorTemplate002::requiredLength(const RdTemplate* t) const {
  // Without a minutia in the window there is no entry a reader would
  // accept; with one, the smallest record holds one entry.
  Window window;
  if (t == nullptr || !windowOf(*t, &window) || window.count == 0) return 0;
  return kHeaderBytes + kEntryBytes;
}

unsigned char* SerializadorTemplate002::serializa(const RdTemplate* t, unsigned char* out,
                                                  int* size) const {
  if (t == nullptr || out == nullptr || size == nullptr) return nullptr;
  Window window;
  if (!windowOf(*t, &window) || window.count == 0) return nullptr;
  const int n = t->minutiaCount;
  const int w = window.count;
  // The record shrinks to the buffer: as many entries as fit, at most w.
  if (*size < static_cast<int>(kHeaderBytes + kEntryBytes)) return nullptr;
  int e = (*size - static_cast<int>(kHeaderBytes)) / static_cast<int>(kEntryBytes);
  if (e > w) e = w;
  if (e > kMaxEntries) e = kMaxEntries;
  const size_t length = kHeaderBytes + kEntryBytes * e;

  // Window minutia number `pos` (0-based, template order) is written when it
  // is the next of the e picks round(k (w - 1) / (e - 1)), k = 0 .. e - 1;
  // e = w writes them all, e = 1 the first. The picks are strictly
  // increasing, so exactly e entries are written.
  std::array<int, kMaxEntries> picked{};
  int pos = 0, k = 0;
  for (int i = 0; i < n && k < e; ++i) {
    if (!window.holds(t->minutiae[i])) continue;
    const int64_t pick =
        (e == 1) ? 0
                 : (2 * static_cast<int64_t>(k) * (w - 1) + (e - 1)) / (2 * static_cast<int64_t>(e - 1));
    if (pos++ != pick) continue;
    picked[static_cast<size_t>(k++)] = i;
  }
  if (k != e) return nullptr;

  // The origin is the smallest x and the smallest y of the written minutiae,
  // moved back one pixel where needed onto the window's grid: a fresh
  // template's minutiae read back where the mean corner would put them, and
  // a record shrunk to a small buffer holds the very positions the whole
  // record would. Every offset lies in 0..509, and a record read back (each
  // minutia on an even offset from the origin, the origin itself held) gets
  // the same origin and the same entries when it is written again.
  int x0 = t->minutiae[picked[0]].x, y0 = t->minutiae[picked[0]].y;
  for (int j = 1; j < e; ++j) {
    x0 = std::min<int>(x0, t->minutiae[picked[j]].x);
    y0 = std::min<int>(y0, t->minutiae[picked[j]].y);
  }
  // A minutia on the frame's first row or column keeps its position rather
  // than come back one pixel outside the frame.
  if (x0 != 0) x0 -= (x0 - window.gridX) & 1;
  if (y0 != 0) y0 -= (y0 - window.gridY) & 1;

  ByteWriter wr(out, length);
  own_format::writeHeader(wr, kVersion);
  wr.i16le(static_cast<int16_t>(x0));
  wr.i16le(static_cast<int16_t>(y0));
  wr.u8(static_cast<uint8_t>(e));
  for (int j = 0; j < e; ++j) {
    const Minutia& m = t->minutiae[picked[j]];
    const int angle = ((m.angle % 360) + 360) % 360;  // a loaded 360 means 0
    wr.u8(static_cast<uint8_t>((m.x - x0) / 2));
    wr.u8(static_cast<uint8_t>((m.y - y0) / 2));
    wr.u8(static_cast<uint8_t>(angle / 2));
  }
  if (!wr.ok()) return nullptr;
  *size = static_cast<int>(length);
  return wr.current();
}

const unsigned char* SerializadorTemplate002::deserializa(RdTemplate* t, ByteView in) const {
  if (t == nullptr || !own_format::hasHeader(in, kVersion)) return nullptr;
  ByteReader r(in);
  r.skip(3);
  const int x0 = r.i16le();
  const int y0 = r.i16le();
  const int e = r.u8();
  if (!r.ok() || e == 0 || !r.has(kEntryBytes * e)) return nullptr;
  if (!t->reserveMinutiae(e)) return nullptr;
  t->minutiaCount = e;
  for (int i = 0; i < e; ++i) {
    const int bx = r.u8();
    const int by = r.u8();
    const int ba = r.u8();
    if (bx >= t->limits.maxX || by >= t->limits.maxY) return nullptr;
    const int x = 2 * bx + x0;
    const int y = 2 * by + y0;
    const int angle = 2 * ba;
    if (!fitsI16(x) || !fitsI16(y) || angle > kLargestStoredAngle) return nullptr;
    Minutia& m = t->minutiae[i];
    m = Minutia{};
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    m.type = kMinutiaEnding;  // format 2 keeps no types
    m.angle = static_cast<int16_t>(angle);
  }
  t->segmentCount = 0;
  return r.ok() ? r.current() : nullptr;
}

}  // namespace ridgel
