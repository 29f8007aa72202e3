// Stored layouts of the minutia graph. Format 1 and the version-4 layout are
// little-endian and begin A7 FF and a version byte; the "FMR" record is the
// big-endian finger minutiae record of ANSI INCITS 378 (first view only).
// Readers are bounded by the size they are given and hand out a new graph
// only when the whole read succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/enrollment/graph/geometry_tables.h"
#include "matching/enrollment/graph/minutia_graph.h"

namespace ridgel {

inline constexpr uint8_t kGraphMagic0 = 0xA7;
inline constexpr uint8_t kGraphMagic1 = 0xFF;
inline constexpr int32_t kGraphWriterNothingToStore = -2;  // no minutiae or no edges
inline constexpr int32_t kFmrHeaderSize = 30;
inline constexpr int32_t kFmrMinutiaSize = 6;

// Chooses the reader from the first bytes; 0 for anything else. The tables
// need distance and arctangent filled.
int32_t readGraphTemplate(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                          const GeometryTables* tables);
int32_t readGraphTemplateV1(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                            const GeometryTables* tables);
int32_t readGraphTemplateV4(MinutiaGraph** out, const uint8_t* bytes, size_t size,
                            const GeometryTables* tables);
int32_t readFmrRecord(MinutiaGraph** out, const uint8_t* bytes, size_t size);

// Version 1 only (else 0).
int32_t writeGraphTemplate(std::vector<uint8_t>* out, const MinutiaGraph* graph,
                           int32_t version);
// Format 1 bytes into *out: 1; kGraphWriterNothingToStore for a graph without
// minutiae or edges (its reader would refuse it); 0 for more than 255
// minutiae or more than 32767 edges.
int32_t writeGraphTemplateV1(std::vector<uint8_t>* out, const MinutiaGraph* graph);
// One-view "FMR" record at the cursor: 1, *capacity = its size and the cursor
// moved past it; 0 when *capacity is smaller than the record or the graph has
// more than 255 minutiae.
int32_t writeFmrRecord(const MinutiaGraph* graph, uint8_t*& cursor, int32_t* capacity);

// The signed 16-bit value whose high byte comes first.
int16_t readBigEndian16(const uint8_t* bytes);

}  // namespace ridgel
