// Lists that the minutiae record builder turns into extended-data blocks:
// the "SEG" segment list, the ISO and ANSI core and delta lists and the
// ridge-count list, with the operations that add each as a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "features/formats/iso_ansi/minutiae_record_builder.h"

namespace ridgel {

// Core and delta counts share their byte with two flag bits.
constexpr int kMaxCoreDeltaCount = 63;
constexpr int kMaxRidgeCountMethod = 2;

// ---- Segment list ("SEG" block, type 0x1001) ------------------------------

// Pairs of minutia indices, two bytes each.
struct SegmentList {
  uint16_t count = 0;
  std::vector<uint8_t> pairs;
};

// count zeroed pairs; 1 when count is outside 0..65535.
int segmentListInit(SegmentList& list, int count);
// 1 unless index < count and a, b fit a byte.
int segmentListSet(SegmentList& list, int index, int a, int b);
// Block data: "SEG", 0, the count as u16 little-endian, the pairs. Sets it
// as block `index` of `view` and frees the list's entries (in every case).
int addSegmentBlock(MinutiaeRecord& record, SegmentList& list, int view, int index);

// ---- Core and delta lists (block type 0x0002) -----------------------------

// A core or delta: x (14 bits), y, up to three angle bytes (cores use one),
// and whether its angles are stored.
struct RecordCorePoint {
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t angles[3] = {0, 0, 0};
  bool hasAngle = false;
};

// ISO: each core and delta carries its own angle flag (top two bits of its
// x word).
struct IsoCoreDeltaList {
  std::vector<RecordCorePoint> cores;
  std::vector<RecordCorePoint> deltas;
};

// ANSI: one angle flag for all cores and one for all deltas, in the top two
// bits of their count bytes.
struct AnsiCoreDeltaList {
  bool coreAngles = false;
  bool deltaAngles = false;
  std::vector<RecordCorePoint> cores;
  std::vector<RecordCorePoint> deltas;
};

// Zeroed entries; 1 when a count is outside 0..63 (or a flag not 0 or 1).
int isoCoreDeltaInit(IsoCoreDeltaList& list, int coreCount, int deltaCount);
int ansiCoreDeltaInit(AnsiCoreDeltaList& list, int coreCount, int deltaCount,
                      int coreAngleFlag, int deltaAngleFlag);

// 1 unless the flag is 0 or 1, the index is below the count and the angles
// fit a byte; 2 when x or y cannot be stored in `record` (negative, beyond
// 14 bits, beyond its width or height). Angles are kept only with flag 1.
int isoCoreDeltaSetCore(IsoCoreDeltaList& list, const MinutiaeRecord& record, int index,
                        int angleFlag, int x, int y, int angle);
int isoCoreDeltaSetDelta(IsoCoreDeltaList& list, const MinutiaeRecord& record, int index,
                         int angleFlag, int x, int y, int angle1, int angle2, int angle3);
// The same for the ANSI list, whose angle flags were given at init.
int ansiCoreDeltaSetCore(AnsiCoreDeltaList& list, const MinutiaeRecord& record, int index,
                         int x, int y, int angle);
int ansiCoreDeltaSetDelta(AnsiCoreDeltaList& list, const MinutiaeRecord& record, int index,
                          int x, int y, int angle1, int angle2, int angle3);

// The block data of a list.
std::vector<uint8_t> isoCoreDeltaBytes(const IsoCoreDeltaList& list);
std::vector<uint8_t> ansiCoreDeltaBytes(const AnsiCoreDeltaList& list);

// Sets the list's data as block `index` of `view` (type 0x0002) and frees
// the list's entries (in every case).
int addIsoCoreDeltaBlock(MinutiaeRecord& record, IsoCoreDeltaList& list, int view, int index);
int addAnsiCoreDeltaBlock(MinutiaeRecord& record, AnsiCoreDeltaList& list, int view,
                          int index);

// ---- Ridge-count list (block type 0x0001) ---------------------------------

struct RidgeCountList {
  uint8_t method = 0;         // extraction method 0..2
  std::vector<uint8_t> entries;  // count x (index a, index b, ridge count)
};

// 1 when the method exceeds 2 or count is outside 0..65535.
int ridgeCountInit(RidgeCountList& list, int method, int count);
// 1 unless index < count and a, b, ridgeCount fit a byte.
int ridgeCountSet(RidgeCountList& list, int index, int a, int b, int ridgeCount);
// Block data: the method byte, then the entries.
std::vector<uint8_t> ridgeCountBytes(const RidgeCountList& list);
void ridgeCountFree(RidgeCountList& list);
// Sets the list's data as block `index` of `view` (type 0x0001) and frees
// the list's entries (in every case).
int addRidgeCountBlock(MinutiaeRecord& record, RidgeCountList& list, int view, int index);

}  // namespace ridgel
