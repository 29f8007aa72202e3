// Segment, core and delta and ridge-count lists of the minutiae record
// builder, and their block data (big-endian except the "SEG" count).
#include "features/formats/iso_ansi/record_block_lists.h"

#include <algorithm>

#include "common/byte_io.h"

namespace ridgel {
namespace {

// "SEG" block data: this 4-byte tag, a 2-byte pair count, then 2 bytes per pair.
constexpr uint8_t kSegmentTag[4] = {'S', 'E', 'G', 0};
constexpr size_t kSegmentTagSize = 4;
constexpr size_t kSegmentCountSize = 2;
constexpr size_t kSegmentPairSize = 2;
// A ridge-count entry is two minutia numbers and a count, one byte each.
constexpr size_t kRidgeCountEntrySize = 3;
constexpr int kMaxListCount = 0xFFFF;
// ISO marks a core or delta with angles by bit 14 of its x word; ANSI marks a whole list by bit 6
// of its count byte.
constexpr int kAngleFlagShift = 14;
constexpr int kAnsiCountFlagShift = 6;

bool fitsU8(int v) { return v >= 0 && v <= 0xFF; }

bool validCoreDeltaCount(int n) { return n >= 0 && n <= kMaxCoreDeltaCount; }

// Checks and stores one core or delta; `angleCount` angles are kept when
// withAngles is set.
int setPoint(std::vector<RecordCorePoint>& points, const MinutiaeRecord& record, int index,
             bool withAngles, int x, int y, const int* angles, int angleCount) {
  // The index, then every angle, then the coordinate are checked before the slot is replaced, so a
  // refused point leaves the slot as it was; angles are range-checked even when they will not be
  // stored.
  if (index < 0 || static_cast<size_t>(index) >= points.size()) return kRecordBadArgument;
  for (int i = 0; i < angleCount; ++i) {
    if (!fitsU8(angles[i])) return kRecordBadArgument;
  }
  if (checkRecordCoordinate(record, x, y) != kRecordOk) return kRecordCoordinateOutOfRange;
  RecordCorePoint p;
  p.x = static_cast<uint16_t>(x);
  p.y = static_cast<uint16_t>(y);
  p.hasAngle = withAngles;
  if (withAngles) {
    for (int i = 0; i < angleCount; ++i) p.angles[i] = static_cast<uint8_t>(angles[i]);
  }
  points[static_cast<size_t>(index)] = p;
  return kRecordOk;
}

// Appends the points: x word (with the ISO angle flag when perPointFlag),
// y word, then `angleCount` angle bytes when the point's angles are stored.
void appendPoints(std::vector<uint8_t>& out, const std::vector<RecordCorePoint>& points,
                  bool perPointFlag, int angleCount) {
  uint8_t word[2];
  for (const RecordCorePoint& p : points) {
    // ANSI lists pass perPointFlag false, since their flag lives in the count byte. Example ISO
    // core at x 200 with an angle: 0x4000 | 0x00C8 = 0x40C8.
    const int flag = perPointFlag && p.hasAngle ? 1 : 0;
    storeU16BE(word, static_cast<uint16_t>((flag << kAngleFlagShift) | p.x));
    out.insert(out.end(), word, word + 2);
    storeU16BE(word, p.y);
    out.insert(out.end(), word, word + 2);
    // Angle bytes follow whenever the point holds angles, whatever the flag: 1 for a core, 3 for a
    // delta.
    if (p.hasAngle) out.insert(out.end(), p.angles, p.angles + angleCount);
  }
}

int addBlock(MinutiaeRecord& record, int view, int index, uint16_t type,
             const std::vector<uint8_t>& data) {
  // The block length field and the empty and over-size checks come from setRecordBlock.
  return setRecordBlock(record, view, index, type, data.size(), data.data());
}

}  // namespace

int segmentListInit(SegmentList& list, int count) {
  if (count < 0 || count > kMaxListCount) return kRecordBadArgument;
  list.count = static_cast<uint16_t>(count);
  // Pairs start as zero, so unset pairs are written as 0, 0.
  list.pairs.assign(static_cast<size_t>(count) * kSegmentPairSize, 0);
  return kRecordOk;
}

int segmentListSet(SegmentList& list, int index, int a, int b) {
  // Each pair holds two minutia numbers of one byte each.
  if (index < 0 || index >= list.count || !fitsU8(a) || !fitsU8(b)) return kRecordBadArgument;
  list.pairs[static_cast<size_t>(index) * kSegmentPairSize] = static_cast<uint8_t>(a);
  list.pairs[static_cast<size_t>(index) * kSegmentPairSize + 1] = static_cast<uint8_t>(b);
  return kRecordOk;
}

int addSegmentBlock(MinutiaeRecord& record, SegmentList& list, int view, int index) {
  std::vector<uint8_t> data(kSegmentTag, kSegmentTag + kSegmentTagSize);
  uint8_t count[kSegmentCountSize];
  // Unlike every other field this count is little-endian. Example: 3 pairs give 4 + 2 + 6 = 12
  // data bytes, and even an empty list gives 6, so the block is never refused as empty.
  storeU16LE(count, list.count);
  data.insert(data.end(), count, count + kSegmentCountSize);
  data.insert(data.end(), list.pairs.begin(), list.pairs.end());
  // The list is emptied before the block is added, so it is reset even when setRecordBlock refuses
  // the data.
  list.count = 0;
  list.pairs.clear();
  list.pairs.shrink_to_fit();
  return addBlock(record, view, index, kBlockSegments, data);
}

int isoCoreDeltaInit(IsoCoreDeltaList& list, int coreCount, int deltaCount) {
  if (!validCoreDeltaCount(coreCount) || !validCoreDeltaCount(deltaCount)) {
    return kRecordBadArgument;
  }
  // Reassigning resets every core and delta to a default point.
  list.cores.assign(static_cast<size_t>(coreCount), RecordCorePoint());
  list.deltas.assign(static_cast<size_t>(deltaCount), RecordCorePoint());
  return kRecordOk;
}

int ansiCoreDeltaInit(AnsiCoreDeltaList& list, int coreCount, int deltaCount,
                      int coreAngleFlag, int deltaAngleFlag) {
  if (!validCoreDeltaCount(coreCount) || !validCoreDeltaCount(deltaCount) ||
      (coreAngleFlag != 0 && coreAngleFlag != 1) ||
      (deltaAngleFlag != 0 && deltaAngleFlag != 1)) {
    return kRecordBadArgument;
  }
  // ANSI decides per list whether cores or deltas carry angles; each setter then uses these flags
  // instead of taking one.
  list.coreAngles = coreAngleFlag == 1;
  list.deltaAngles = deltaAngleFlag == 1;
  list.cores.assign(static_cast<size_t>(coreCount), RecordCorePoint());
  list.deltas.assign(static_cast<size_t>(deltaCount), RecordCorePoint());
  return kRecordOk;
}

int isoCoreDeltaSetCore(IsoCoreDeltaList& list, const MinutiaeRecord& record, int index,
                        int angleFlag, int x, int y, int angle) {
  // ISO decides angle presence per point, so each call carries its own flag.
  if (angleFlag != 0 && angleFlag != 1) return kRecordBadArgument;
  const int angles[1] = {angle};
  return setPoint(list.cores, record, index, angleFlag == 1, x, y, angles, 1);
}

int isoCoreDeltaSetDelta(IsoCoreDeltaList& list, const MinutiaeRecord& record, int index,
                         int angleFlag, int x, int y, int angle1, int angle2, int angle3) {
  if (angleFlag != 0 && angleFlag != 1) return kRecordBadArgument;
  const int angles[3] = {angle1, angle2, angle3};
  return setPoint(list.deltas, record, index, angleFlag == 1, x, y, angles, 3);
}

int ansiCoreDeltaSetCore(AnsiCoreDeltaList& list, const MinutiaeRecord& record, int index,
                         int x, int y, int angle) {
  const int angles[1] = {angle};
  return setPoint(list.cores, record, index, list.coreAngles, x, y, angles, 1);
}

int ansiCoreDeltaSetDelta(AnsiCoreDeltaList& list, const MinutiaeRecord& record, int index,
                          int x, int y, int angle1, int angle2, int angle3) {
  const int angles[3] = {angle1, angle2, angle3};
  return setPoint(list.deltas, record, index, list.deltaAngles, x, y, angles, 3);
}

std::vector<uint8_t> isoCoreDeltaBytes(const IsoCoreDeltaList& list) {
  std::vector<uint8_t> out;
  // The ISO count byte holds the count alone; angle presence is marked per point.
  out.push_back(static_cast<uint8_t>(list.cores.size()));
  appendPoints(out, list.cores, true, 1);
  out.push_back(static_cast<uint8_t>(list.deltas.size()));
  appendPoints(out, list.deltas, true, 3);
  return out;
}

std::vector<uint8_t> ansiCoreDeltaBytes(const AnsiCoreDeltaList& list) {
  std::vector<uint8_t> out;
  // Example: 2 cores with angles give (1 << 6) | 2 = 0x42.
  out.push_back(static_cast<uint8_t>(((list.coreAngles ? 1 : 0) << kAnsiCountFlagShift) |
                                     list.cores.size()));
  appendPoints(out, list.cores, false, 1);
  out.push_back(static_cast<uint8_t>(((list.deltaAngles ? 1 : 0) << kAnsiCountFlagShift) |
                                     list.deltas.size()));
  appendPoints(out, list.deltas, false, 3);
  return out;
}

int addIsoCoreDeltaBlock(MinutiaeRecord& record, IsoCoreDeltaList& list, int view,
                         int index) {
  // Both lists are cleared whether or not the block is accepted; the data always holds the two
  // count bytes, so it is never empty.
  const std::vector<uint8_t> data = isoCoreDeltaBytes(list);
  list.cores.clear();
  list.deltas.clear();
  return addBlock(record, view, index, kBlockCoresDeltas, data);
}

int addAnsiCoreDeltaBlock(MinutiaeRecord& record, AnsiCoreDeltaList& list, int view,
                          int index) {
  const std::vector<uint8_t> data = ansiCoreDeltaBytes(list);
  list.cores.clear();
  list.deltas.clear();
  return addBlock(record, view, index, kBlockCoresDeltas, data);
}

int ridgeCountInit(RidgeCountList& list, int method, int count) {
  // The method is written as the block's first byte; each entry is zeroed until set.
  if (method < 0 || method > kMaxRidgeCountMethod || count < 0 || count > kMaxListCount) {
    return kRecordBadArgument;
  }
  list.method = static_cast<uint8_t>(method);
  list.entries.assign(static_cast<size_t>(count) * kRidgeCountEntrySize, 0);
  return kRecordOk;
}

int ridgeCountSet(RidgeCountList& list, int index, int a, int b, int ridgeCount) {
  // The entry count is derived from the buffer size, since the list keeps no separate count.
  if (index < 0 || static_cast<size_t>(index) >= list.entries.size() / kRidgeCountEntrySize ||
      !fitsU8(a) || !fitsU8(b) || !fitsU8(ridgeCount)) {
    return kRecordBadArgument;
  }
  uint8_t* e = list.entries.data() + static_cast<size_t>(index) * kRidgeCountEntrySize;
  e[0] = static_cast<uint8_t>(a);
  e[1] = static_cast<uint8_t>(b);
  e[2] = static_cast<uint8_t>(ridgeCount);
  return kRecordOk;
}

std::vector<uint8_t> ridgeCountBytes(const RidgeCountList& list) {
  // One method byte, then the 3-byte entries in index order.
  std::vector<uint8_t> out(1 + list.entries.size());
  out[0] = list.method;
  std::copy(list.entries.begin(), list.entries.end(), out.begin() + 1);
  return out;
}

void ridgeCountFree(RidgeCountList& list) {
  list.entries.clear();
  list.entries.shrink_to_fit();
}

int addRidgeCountBlock(MinutiaeRecord& record, RidgeCountList& list, int view, int index) {
  const std::vector<uint8_t> data = ridgeCountBytes(list);
  // The list is freed before the block is added, so it is released even when setRecordBlock
  // refuses the data.
  ridgeCountFree(list);
  return addBlock(record, view, index, kBlockRidgeCounts, data);
}

}  // namespace ridgel
