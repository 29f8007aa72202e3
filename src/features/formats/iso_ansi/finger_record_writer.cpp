// Writes a template as an ISO/IEC 19794-2 or ANSI INCITS 378 finger
// minutiae record through the minutiae record builder (big-endian).
#include "features/formats/iso_ansi/finger_record_writer.h"

#include <algorithm>
#include <vector>

#include "features/formats/iso_ansi/cbeff_product_identifier.h"
#include "features/formats/iso_ansi/finger_record_format.h"
#include "features/formats/iso_ansi/minutiae_record_builder.h"
#include "features/formats/iso_ansi/record_block_lists.h"
#include "features/template/rd_template.h"

namespace ridgel::finger_record {
namespace {

constexpr int kMaxViewMinutiae = 255;
constexpr int kMaxImageSize = 0xFFFF;
constexpr int kCoreDeltaBlockIndex = 0;
constexpr int kIsoSegmentBlockIndex = 1;
constexpr int kIsoBlockCount = 2;
constexpr int kAnsiSegmentBlockIndex = 0;
constexpr int kAnsiBlockCount = 1;

bool isRidgeMinutia(const Minutia& m) {
  return m.type == kMinutiaEnding || m.type == kMinutiaBifurcation;
}

// The declared image size: the template's, raised to cover `coordinate`.
// False when it cannot be stored.
bool coverSize(int* size, int coordinate) {
  if (coordinate < 0 || coordinate > kMaxRecordCoordinate) return false;
  *size = std::max(*size, coordinate);
  return true;
}

// Width and height that cover the template's size and every coordinate of
// the minutiae for which `written` holds.
template <typename Pred>
bool declaredSize(const RdTemplate& t, Pred written, int* width, int* height) {
  if (t.width > kMaxImageSize || t.height > kMaxImageSize) return false;
  *width = std::max(t.width, 1);
  *height = std::max(t.height, 1);
  for (int i = 0; i < t.minutiaCount; ++i) {
    const Minutia& m = t.minutiae[i];
    if (!written(m)) continue;
    if (!coverSize(width, m.x) || !coverSize(height, m.y)) return false;
  }
  return true;
}

int recordQuality(const RdTemplate& t) {
  return t.quality > kMaxRecordQuality ? kDefaultRecordQuality : t.quality;
}

// Serialises the finished record into out (capacity *size).
unsigned char* finish(MinutiaeRecord& record, unsigned char* out, int* size) {
  const size_t length = recordLength(record);
  if (length == 0 || *size < 0 || static_cast<size_t>(*size) < length) return nullptr;
  int written = *size;
  if (serializeRecord(record, out, &written) != kRecordOk) return nullptr;
  *size = written;
  return out + written;
}

// The length of the record `build` makes of t; 0 when it refuses t or the
// record's lengths overflow their fields.
template <typename Build>
size_t builtLength(const RdTemplate* t, Build build) {
  MinutiaeRecord record;
  return t != nullptr && build(*t, record) ? recordLength(record) : 0;
}

// Writes the record `build` makes of t into out (capacity *size).
template <typename Build>
unsigned char* buildAndWrite(const RdTemplate* t, unsigned char* out, int* size, Build build) {
  if (t == nullptr || out == nullptr || size == nullptr) return nullptr;
  MinutiaeRecord record;
  return build(*t, record) ? finish(record, out, size) : nullptr;
}

// Builds the "SEG" block from the pairs `pairs` and sets it as block `index`.
bool addSegments(MinutiaeRecord& record, const std::vector<uint8_t>& pairs, int index) {
  SegmentList list;
  const int count = static_cast<int>(pairs.size() / 2);
  if (segmentListInit(list, count) != kRecordOk) return false;
  for (int i = 0; i < count; ++i) {
    segmentListSet(list, i, pairs[2 * i], pairs[2 * i + 1]);
  }
  return addSegmentBlock(record, list, 0, index) == kRecordOk;
}

// The ISO record of t; false when t cannot be stored in one.
bool buildIsoRecord(const RdTemplate& t, MinutiaeRecord& record) {
  if (t.minutiaCount < 0) return false;
  const int total = t.minutiaCount;

  // Number the minutiae by kind, each kind in template order.
  std::vector<int> ridgeNumber(static_cast<size_t>(total), -1);
  std::vector<int> cores;
  std::vector<int> deltas;
  int ridgeCount = 0;
  for (int i = 0; i < total; ++i) {
    const Minutia& m = t.minutiae[i];
    if (isRidgeMinutia(m)) {
      ridgeNumber[static_cast<size_t>(i)] = ridgeCount++;
    } else if (m.type == kMinutiaCore) {
      cores.push_back(i);
    } else if (m.type == kMinutiaDelta) {
      deltas.push_back(i);
    }
  }
  // The reader refuses a view without ridge minutiae: such a template is
  // not written.
  if (ridgeCount == 0 || ridgeCount > kMaxViewMinutiae ||
      static_cast<int>(cores.size()) > kMaxCoreDeltaCount ||
      static_cast<int>(deltas.size()) > kMaxCoreDeltaCount) {
    return false;
  }
  int width = 0, height = 0;
  const auto written = [](const Minutia& m) {
    return isRidgeMinutia(m) || m.type == kMinutiaCore || m.type == kMinutiaDelta;
  };
  if (!declaredSize(t, written, &width, &height)) return false;

  if (createIsoRecord(record, width, height, kTemplateResolution, kTemplateResolution, 1) !=
          kRecordOk ||
      setRecordView(record, 0, 0, 0, 0, recordQuality(t), ridgeCount) != kRecordOk) {
    return false;
  }
  for (int i = 0; i < total; ++i) {
    const int number = ridgeNumber[static_cast<size_t>(i)];
    if (number < 0) continue;
    const Minutia& m = t.minutiae[i];
    if (setRecordMinutia(record, 0, number, m.type, m.x, m.y, isoAngleByte(m.angle), 0) !=
        kRecordOk) {
      return false;
    }
  }
  if (setRecordBlockCount(record, 0, kIsoBlockCount) != kRecordOk) return false;

  IsoCoreDeltaList coreDeltas;
  if (isoCoreDeltaInit(coreDeltas, static_cast<int>(cores.size()),
                       static_cast<int>(deltas.size())) != kRecordOk) {
    return false;
  }
  for (size_t k = 0; k < cores.size(); ++k) {
    const Minutia& m = t.minutiae[cores[k]];
    if (isoCoreDeltaSetCore(coreDeltas, record, static_cast<int>(k), 0, m.x, m.y, 0) !=
        kRecordOk) {
      return false;
    }
  }
  for (size_t k = 0; k < deltas.size(); ++k) {
    const Minutia& m = t.minutiae[deltas[k]];
    if (isoCoreDeltaSetDelta(coreDeltas, record, static_cast<int>(k), 0, m.x, m.y, 0, 0, 0) !=
        kRecordOk) {
      return false;
    }
  }
  if (addIsoCoreDeltaBlock(record, coreDeltas, 0, kCoreDeltaBlockIndex) != kRecordOk) {
    return false;
  }

  // Segments between two written ridge minutiae, renumbered; others are
  // left out.
  std::vector<uint8_t> pairs;
  for (int i = 0; i < t.segmentCount; ++i) {
    const Segment& s = t.segments[i];
    if (s.a >= total || s.b >= total) continue;
    const int a = ridgeNumber[s.a];
    const int b = ridgeNumber[s.b];
    if (a < 0 || b < 0 || a > kMaxSegmentIndex || b > kMaxSegmentIndex) continue;
    pairs.push_back(static_cast<uint8_t>(a));
    pairs.push_back(static_cast<uint8_t>(b));
  }
  return addSegments(record, pairs, kIsoSegmentBlockIndex);
}

// The ANSI record of t; false when t cannot be stored in one.
bool buildAnsiRecord(const RdTemplate& t, MinutiaeRecord& record) {
  const int total = t.minutiaCount;
  if (total < 0 || total > kMaxViewMinutiae) return false;
  int width = 0, height = 0;
  if (!declaredSize(t, [](const Minutia&) { return true; }, &width, &height)) return false;

  if (createAnsiRecord(record, width, height, kTemplateResolution, kTemplateResolution, 1) !=
          kRecordOk ||
      setRecordProductIdentifier(record, kCbeffProductOwner, kCbeffProductType) != kRecordOk ||
      setRecordView(record, 0, 0, 0, 0, recordQuality(t), total) != kRecordOk) {
    return false;
  }
  for (int i = 0; i < total; ++i) {
    const Minutia& m = t.minutiae[i];
    const int type = m.type == kMinutiaBifurcation ? kMinutiaBifurcation : kMinutiaEnding;
    if (setRecordMinutia(record, 0, i, type, m.x, m.y, ansiAngleByte(m.angle), 0) != kRecordOk) {
      return false;
    }
  }
  if (setRecordBlockCount(record, 0, kAnsiBlockCount) != kRecordOk) return false;

  std::vector<uint8_t> pairs;
  for (int i = 0; i < t.segmentCount; ++i) {
    const Segment& s = t.segments[i];
    if (s.a >= total || s.b >= total) continue;
    pairs.push_back(static_cast<uint8_t>(s.a));
    pairs.push_back(static_cast<uint8_t>(s.b));
  }
  return addSegments(record, pairs, kAnsiSegmentBlockIndex);
}

}  // namespace

unsigned char* writeIsoRecord(const RdTemplate* t, unsigned char* out, int* size) {
  return buildAndWrite(t, out, size, buildIsoRecord);
}

size_t isoRecordLength(const RdTemplate* t) { return builtLength(t, buildIsoRecord); }

unsigned char* writeAnsiRecord(const RdTemplate* t, unsigned char* out, int* size) {
  return buildAndWrite(t, out, size, buildAnsiRecord);
}

size_t ansiRecordLength(const RdTemplate* t) { return builtLength(t, buildAnsiRecord); }

}  // namespace ridgel::finger_record
