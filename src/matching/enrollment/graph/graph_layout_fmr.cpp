// The "FMR" finger minutiae record (ANSI INCITS 378), big-endian: "FMR\0",
// " 20\0", record length, product id, capture equipment, image size,
// resolution, views, reserved, finger position, impression type, quality,
// minutia count, then 6 bytes per minutia (2-bit type over 14-bit x, 14-bit
// y, angle in 2-degree units, quality) and the extended-data length.
#include <cstring>

#include "common/byte_io.h"
#include "matching/enrollment/graph/graph_layout_reading.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/toolkit/byte_cursor.h"

namespace ridgel {
namespace {

constexpr uint8_t kFmrMagic[4] = {'F', 'M', 'R', 0};
constexpr uint8_t kFmrVersion[4] = {' ', '2', '0', 0};
constexpr int32_t kFmrSkippedHeader = 2 + 4 + 5 * 2 + 4;  // through impression type
constexpr uint16_t kFmrResolution = 197;  // pixels per cm (500 dpi)
constexpr uint16_t kFmrCoordinateMask = 0x3FFF;
constexpr uint8_t kFmrMaxAngleUnits = 179;  // 2-degree units, 0..358 degrees
constexpr int8_t kFmrReservedType = 3;
constexpr uint32_t kFmrMaxMinutiae = 255;

}  // namespace

int32_t readFmrRecord(MinutiaGraph** out, const uint8_t* bytes, size_t size) {
  *out = nullptr;
  if (bytes == nullptr || size < size_t(kFmrHeaderSize) || std::memcmp(bytes, kFmrMagic, 4) != 0 ||
      std::memcmp(bytes + 4, kFmrVersion, 4) != 0) {
    return 0;
  }
  GraphFieldReader in(bytes + 8, size - 8);
  uint8_t quality, count;
  if (!in.skip(kFmrSkippedHeader) || !in.u8(&quality) || !in.u8(&count)) return 0;
  if (in.remaining() < size_t(count) * kFmrMinutiaSize) return 0;
  MinutiaGraphPtr g(newMinutiaGraph(count, 0));
  if (!g) return 0;
  g->edgesPresent = 0;
  g->kindValid = 0;
  g->quality = quality;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t xWord, yWord;
    uint8_t angle, minutiaQuality;
    if (!in.u16be(&xWord) || !in.u16be(&yWord) || !in.u8(&angle) || !in.u8(&minutiaQuality)) {
      return 0;
    }
    GraphMinutia m;
    m.type = static_cast<int8_t>(xWord >> 14);
    // A reserved type or an angle past 358 degrees cannot be a minutia here.
    if (m.type == kFmrReservedType || angle > kFmrMaxAngleUnits) return 0;
    m.x = static_cast<int16_t>(xWord & kFmrCoordinateMask);
    m.y = static_cast<int16_t>(yWord & kFmrCoordinateMask);
    m.angle = static_cast<int16_t>(2 * angle);
    m.quality = minutiaQuality;
    g->minutiae[i] = m;
    g->minutiaCount = i + 1;
    widenBounds(g.get(), m.x, m.y);
  }
  *out = g.release();
  return 1;
}

int32_t writeFmrRecord(const MinutiaGraph* graph, uint8_t*& cursor, int32_t* capacity) {
  if (graph->minutiaCount > kFmrMaxMinutiae) return 0;
  const int32_t size = kFmrHeaderSize + kFmrMinutiaSize * int32_t(graph->minutiaCount) + 2;
  if (*capacity < size) return 0;
  uint8_t* p = cursor;
  std::memcpy(p, kFmrMagic, 4);
  std::memcpy(p + 4, kFmrVersion, 4);
  storeU16BE(p + 8, static_cast<uint16_t>(size));
  std::memset(p + 10, 0, 6);  // product identifier, capture equipment
  storeU16BE(p + 16, static_cast<uint16_t>(graph->imageWidth));
  storeU16BE(p + 18, static_cast<uint16_t>(graph->imageHeight));
  storeU16BE(p + 20, kFmrResolution);
  storeU16BE(p + 22, kFmrResolution);
  p[24] = 1;  // views
  p[25] = 0;
  p[26] = graph->fingerPosition;
  p[27] = graph->impressionType;
  p[28] = static_cast<uint8_t>(graph->quality);
  p[29] = static_cast<uint8_t>(graph->minutiaCount);
  p += kFmrHeaderSize;
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    const GraphMinutia& m = graph->minutiae[i];
    storeU16BE(p, static_cast<uint16_t>((uint16_t(uint8_t(m.type)) << 14) |
                                        (uint16_t(m.x) & kFmrCoordinateMask)));
    storeU16BE(p + 2, static_cast<uint16_t>(uint16_t(m.y) & kFmrCoordinateMask));
    p[4] = static_cast<uint8_t>(m.angle / 2);
    p[5] = m.quality;
    p += kFmrMinutiaSize;
  }
  storeU16BE(p, 0);  // no extended data
  cursor += size;
  *capacity = size;
  return 1;
}

}  // namespace ridgel
