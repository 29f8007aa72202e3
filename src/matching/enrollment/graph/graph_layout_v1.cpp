// Format 1: A7 FF 01, minutia count (u8), per minutia i16 x, i16 y, u8 type,
// i16 angle, edge count (i16), per edge two one-byte minutia indices;
// little-endian.
#include "common/byte_io.h"
#include "matching/enrollment/graph/graph_edges.h"
#include "matching/enrollment/graph/graph_layout_reading.h"
#include "matching/enrollment/graph/graph_layouts.h"

namespace ridgel {
namespace {

constexpr uint8_t kVersion1 = 1;
constexpr uint32_t kMaxV1Minutiae = 255;
constexpr uint32_t kMaxV1Edges = 32767;

// Each minutia takes 7 bytes (x, y, type, angle). minutiaCount is raised after each record, so on
// failure it counts only the records already stored. Cores and deltas are also copied into their
// own arrays, and the box widens by each point.
bool readMinutiaeV1(GraphFieldReader& in, MinutiaGraph* g, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    GraphMinutia m;
    uint8_t type;
    if (!in.i16le(&m.x) || !in.i16le(&m.y) || !in.u8(&type) || !in.i16le(&m.angle)) return false;
    m.type = static_cast<int8_t>(type);
    if (!storableMinutia(m.type, m.angle)) return false;
    g->minutiae[i] = m;
    g->minutiaCount = i + 1;
    keepSingularPoint(g, m);
    widenBounds(g, m.x, m.y);
  }
  return true;
}

}  // namespace

// Gives 1 and a new graph in *out. Gives 0 and null for null input, the wrong magic, a version
// other than 1, a zero count, short data, a bad minutia or an edge end outside the minutiae.
int32_t readGraphTemplateV1(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                            const GeometryTables* tables) {
  *out = nullptr;
  if (bytes == nullptr || tables == nullptr) return 0;
  GraphFieldReader in(bytes, size);
  uint8_t magic0, magic1, version, count;
  if (!in.u8(&magic0) || !in.u8(&magic1) || !in.u8(&version) || !in.u8(&count)) return 0;
  if (magic0 != kGraphMagic0 || magic1 != kGraphMagic1 || version != kVersion1 || count == 0) {
    return 0;
  }
  int16_t edges = 0;
  // The edge count stands after the minutiae; size the graph only once the
  // minutiae are known to be there.
  if (in.remaining() < size_t(count) * 7 + 2) return 0;
  // The copy reads the edge count without moving `in`, so the edge array can be sized exactly. The
  // unchecked skip and read cannot fail, because the check above proved that count * 7 + 2 bytes
  // remain.
  GraphFieldReader peek = in;
  peek.skip(int32_t(count) * 7);
  peek.i16le(&edges);
  // A negative stored edge count is read as no edges.
  const uint32_t m = edges > 0 ? uint32_t(edges) : 0;

  MinutiaGraphPtr g(newMinutiaGraph(count, m));
  if (!g) return 0;
  g->kindValid = 0;
  // The 2 bytes skipped here are the edge count already taken through `peek`.
  if (!readMinutiaeV1(in, g.get(), count) || !in.skip(2)) return 0;
  // The edge array holds exactly m slots, so none of these m appends overflows it.
  for (uint32_t e = 0; e < m; ++e) {
    uint8_t a, b;
    if (!in.u8(&a) || !in.u8(&b) || a >= count || b >= count) return 0;
    GraphEdge edge;
    edge.endA = a;
    edge.endB = b;
    addEdge(g.get(), edge);
  }
  // Edge geometry is computed only when edges exist.
  if (m > 0) computeEdgeGeometry(g.get(), tables);
  *out = g.release();
  return 1;
}

int32_t writeGraphTemplateV1(std::vector<uint8_t>* out, const MinutiaGraph* graph) {
  // The reader refuses a zero count, and with no edges its peek-ahead would size nothing.
  if (graph->minutiaCount == 0 || graph->edgeCount == 0) return kGraphWriterNothingToStore;
  if (graph->minutiaCount > kMaxV1Minutiae || graph->edgeCount > kMaxV1Edges) return 0;
  // Only what the reader takes back is stored: an "FMR" record's other-type
  // minutiae (type 0) have no place in this layout.
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    if (!storableMinutia(graph->minutiae[i].type, graph->minutiae[i].angle)) return 0;
  }
  // 3 bytes of magic and version, 1 count byte, 7 bytes per minutia, 2 for the edge count and 2
  // per edge. For example, 3 minutiae and 2 edges give 6 + 21 + 4 = 31 bytes.
  const size_t size = 6 + 7 * size_t(graph->minutiaCount) + 2 * size_t(graph->edgeCount);
  try {
    out->assign(size, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint8_t* p = out->data();
  *p++ = kGraphMagic0;
  *p++ = kGraphMagic1;
  *p++ = kVersion1;
  *p++ = static_cast<uint8_t>(graph->minutiaCount);
  for (uint32_t i = 0; i < graph->minutiaCount; ++i) {
    const GraphMinutia& m = graph->minutiae[i];
    storeU16LE(p, static_cast<uint16_t>(m.x));
    storeU16LE(p + 2, static_cast<uint16_t>(m.y));
    p[4] = static_cast<uint8_t>(m.type);
    storeU16LE(p + 5, static_cast<uint16_t>(m.angle));
    p += 7;
  }
  storeU16LE(p, static_cast<uint16_t>(graph->edgeCount));
  p += 2;
  // Each end is written as one byte, which holds indices below 255 minutiae.
  for (uint32_t e = 0; e < graph->edgeCount; ++e) {
    *p++ = static_cast<uint8_t>(graph->edges[e].endA);
    *p++ = static_cast<uint8_t>(graph->edges[e].endB);
  }
  return 1;
}

// Version 4 has a reader but no writer, so asking for it returns 0.
int32_t writeGraphTemplate(std::vector<uint8_t>* out, const MinutiaGraph* graph,
                           int32_t version) {
  return version == kVersion1 ? writeGraphTemplateV1(out, graph) : 0;
}

// A7 FF 01 goes to the format-1 reader and A7 FF 04 to the version-4 reader. Other A7 FF versions
// give 0. Bytes starting "FMR" go to the record reader, which checks the rest of its header and
// takes no tables.
int32_t readGraphTemplate(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                          const GeometryTables* tables) {
  *out = nullptr;
  if (bytes == nullptr) return 0;
  if (size >= 3 && bytes[0] == kGraphMagic0 && bytes[1] == kGraphMagic1) {
    if (bytes[2] == kVersion1) return readGraphTemplateV1(out, bytes, size, tables);
    if (bytes[2] == 4) return readGraphTemplateV4(out, bytes, size, tables);
    return 0;
  }
  if (size >= 3 && bytes[0] == 'F' && bytes[1] == 'M' && bytes[2] == 'R') {
    return readFmrRecord(out, bytes, size);
  }
  return 0;
}

// For example, bytes 12 34 give 0x1234 and FF FE give -2.
int16_t readBigEndian16(const uint8_t* bytes) { return static_cast<int16_t>(loadU16BE(bytes)); }

}  // namespace ridgel
