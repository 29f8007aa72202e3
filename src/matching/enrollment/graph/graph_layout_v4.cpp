// Version-4 layout, little-endian: A7 FF 04; minutia count (u16) and per
// minutia i16 x, i16 y, u8 type, i16 angle, u8 quality, u16 link word (top
// bit a flag); edge count (i16) and per edge u16 end, u16 end, u8 kind; two
// point lists (i16 count, then i16 x, i16 y each); a byte mask (i16 width,
// i16 height, rows of bytes) and a bit image (i16 width, i16 height, rows of
// ceil(width / 8) bytes, most significant bit first).
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/graph_layout_reading.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "matching/enrollment/toolkit/raster.h"

namespace ridgel {
namespace {

constexpr uint8_t kVersion4 = 4;
constexpr uint8_t kMaxStoredQuality = 127;  // higher stored qualities read as 0
constexpr uint16_t kLinkFlagBit = 0x8000;

bool readMinutiaeV4(GraphFieldReader& in, MinutiaGraph* g, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    GraphMinutia m;
    uint8_t type, quality;
    uint16_t link;
    if (!in.i16le(&m.x) || !in.i16le(&m.y) || !in.u8(&type) || !in.i16le(&m.angle) ||
        !in.u8(&quality) || !in.u16le(&link)) {
      return false;
    }
    m.type = static_cast<int8_t>(type);
    if (!storableMinutia(m.type, m.angle)) return false;
    m.quality = quality > kMaxStoredQuality ? 0 : quality;
    m.link = static_cast<int16_t>(link & ~kLinkFlagBit);
    m.linkFlag = (link & kLinkFlagBit) ? 1 : 0;
    g->minutiae[i] = m;
    g->minutiaCount = i + 1;
    keepSingularPoint(g, m);
    widenBounds(g, m.x, m.y);
  }
  return true;
}

bool readEdgesV4(GraphFieldReader& in, MinutiaGraph* g, uint32_t n) {
  int16_t stored;
  if (!in.i16le(&stored)) return false;
  if (stored <= 0) return true;
  if (in.remaining() < size_t(stored) * 5) return false;
  g->edges.resize(size_t(stored));
  g->edgeCapacity = uint32_t(stored);
  for (int16_t e = 0; e < stored; ++e) {
    GraphEdge edge;
    if (!in.u16le(&edge.endA) || !in.u16le(&edge.endB) || !in.u8(&edge.kind)) return false;
    if (edge.endA >= n || edge.endB >= n) return false;
    addEdge(g, edge);
  }
  return true;
}

// Reads an i16 count (negative counts as 0) and that many points.
bool readPoints(GraphFieldReader& in, std::vector<GraphPoint>* points, uint32_t* count,
                MinutiaGraph* widen) {
  int16_t stored;
  if (!in.i16le(&stored)) return false;
  const uint32_t n = stored > 0 ? uint32_t(stored) : 0;
  if (in.remaining() < size_t(n) * 4) return false;
  points->resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    GraphPoint& p = (*points)[i];
    if (!in.i16le(&p.x) || !in.i16le(&p.y)) return false;
    if (widen != nullptr) widenBounds(widen, p.x, p.y);
  }
  *count = n;
  return true;
}

// Reads a raster's i16 width and height; a raster follows only when both are
// positive. An empty or one-sided size stores none; two negative sides (whose
// product is positive) are refused.
bool readRasterSize(GraphFieldReader& in, int32_t* width, int32_t* height) {
  int16_t w, h;
  if (!in.i16le(&w) || !in.i16le(&h)) return false;
  if (w < 0 && h < 0) return false;
  *width = w > 0 && h > 0 ? w : 0;
  *height = w > 0 && h > 0 ? h : 0;
  return true;
}

bool readMask(GraphFieldReader& in, MinutiaGraph* g) {
  int32_t w, h;
  if (!readRasterSize(in, &w, &h)) return false;
  if (w == 0) return true;
  if (in.remaining() < size_t(w) * size_t(h)) return false;
  g->mask = newRaster(w, h);
  if (g->mask == nullptr) return false;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!in.u8(&g->mask->rows[y][x])) return false;
    }
  }
  return true;
}

bool readBitImage(GraphFieldReader& in, MinutiaGraph* g) {
  int32_t w, h;
  if (!readRasterSize(in, &w, &h)) return false;
  if (w == 0) return true;
  const int32_t rowBytes = (w + 7) / 8;
  if (in.remaining() < size_t(rowBytes) * size_t(h)) return false;
  g->bitImage = newRaster(w, h);
  if (g->bitImage == nullptr) return false;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t byte = 0;
    for (int32_t x = 0; x < w; ++x) {
      if (x % 8 == 0 && !in.u8(&byte)) return false;
      g->bitImage->rows[y][x] = (byte & (0x80 >> (x % 8))) ? 255 : 0;
    }
  }
  return true;
}

}  // namespace

int32_t readGraphTemplateV4(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                            const GeometryTables* tables) {
  *out = nullptr;
  if (bytes == nullptr || tables == nullptr) return 0;
  GraphFieldReader in(bytes, size);
  uint8_t magic0, magic1, version;
  uint16_t count;
  if (!in.u8(&magic0) || !in.u8(&magic1) || !in.u8(&version) || !in.u16le(&count)) return 0;
  if (magic0 != kGraphMagic0 || magic1 != kGraphMagic1 || version != kVersion4 || count == 0) {
    return 0;
  }
  if (in.remaining() < size_t(count) * 10) return 0;
  try {
    MinutiaGraphPtr g(newMinutiaGraph(count, 0));
    if (!g || !readMinutiaeV4(in, g.get(), count) || !readEdgesV4(in, g.get(), count)) return 0;
    computeEdgeGeometry(g.get(), tables);
    if (!readPoints(in, &g->pointListA, &g->pointCountA, g.get()) ||
        !readPoints(in, &g->pointListB, &g->pointCountB, nullptr) || !readMask(in, g.get()) ||
        !readBitImage(in, g.get())) {
      return 0;
    }
    *out = g.release();
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace ridgel
