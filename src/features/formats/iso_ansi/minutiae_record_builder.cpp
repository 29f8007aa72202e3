// Minutiae record builder: record, views, minutia entries, block slots,
// serialisation and getters. Every multi-byte field is written big-endian.
#include "features/formats/iso_ansi/minutiae_record_builder.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "common/byte_io.h"

namespace ridgel {
namespace {

constexpr uint8_t kFormatIdentifier[4] = {'F', 'M', 'R', 0};
constexpr uint8_t kVersion[4] = {' ', '2', '0', 0};
// The record length field starts at byte 8: a u16 in ANSI records and a u32 in ISO records (see
// serializeRecord), so ISO capture equipment begins at 12.
constexpr size_t kLengthOffset = 8;
constexpr size_t kAnsiProductOffset = 10;
// Offset of the capture equipment field; width, height, resolutions and the
// view count follow it at +2, +4, +6, +8 and +10.
constexpr size_t kIsoEquipmentOffset = 12;
// In ANSI the u16 length at 8 is followed by the 4-byte product identifier at 10..13, which pushes
// capture equipment to 14; the view count then lands at 24, inside the 26-byte header.
constexpr size_t kAnsiEquipmentOffset = 14;

constexpr int kMaxU8 = 0xFF;
constexpr int kMaxU16 = 0xFFFF;

// Only the ANSI standard takes the 26-byte header; every other value is treated as ISO, matching
// equipmentOffset below.
size_t headerSize(const MinutiaeRecord& record) {
  return record.standard == RecordStandard::kAnsi ? kAnsiHeaderSize : kIsoHeaderSize;
}

size_t equipmentOffset(const MinutiaeRecord& record) {
  return record.standard == RecordStandard::kAnsi ? kAnsiEquipmentOffset : kIsoEquipmentOffset;
}

bool fitsU16(int v) { return v >= 0 && v <= kMaxU16; }
bool fitsU8(int v) { return v >= 0 && v <= kMaxU8; }

// Every argument is checked before freeRecord runs, so a refused call leaves the existing record
// untouched. Example: an ISO record with width 500 stores 0x01F4 big-endian at header bytes
// 14..15.
int createRecord(MinutiaeRecord& record, RecordStandard standard, int width, int height,
                 int xResolution, int yResolution, int viewCount) {
  if (!fitsU16(width) || !fitsU16(height) || !fitsU16(xResolution) || !fitsU16(yResolution) ||
      !fitsU8(viewCount)) {
    return kRecordBadArgument;
  }
  // freeRecord zeroes the header, so capture equipment and the ANSI product identifier stay 0
  // until something writes them; the length field is filled only by serializeRecord.
  freeRecord(record);
  record.standard = standard;
  uint8_t* h = record.header.data();
  for (size_t i = 0; i < 4; ++i) {
    h[i] = kFormatIdentifier[i];
    h[4 + i] = kVersion[i];
  }
  const size_t e = equipmentOffset(record);
  storeU16BE(h + e + 2, static_cast<uint16_t>(width));
  storeU16BE(h + e + 4, static_cast<uint16_t>(height));
  storeU16BE(h + e + 6, static_cast<uint16_t>(xResolution));
  storeU16BE(h + e + 8, static_cast<uint16_t>(yResolution));
  h[e + 10] = static_cast<uint8_t>(viewCount);
  // Views and extended data are sized together because validView and recordLength require both
  // vectors to have the same length.
  record.views.resize(static_cast<size_t>(viewCount));
  record.extended.resize(static_cast<size_t>(viewCount));
  return kRecordOk;
}

// Besides the index bound, this refuses any record whose views and extended vectors have drifted
// apart in size, so later indexing into extended is in range.
bool validView(const MinutiaeRecord& record, int view) {
  return view >= 0 && static_cast<size_t>(view) < record.views.size() &&
         record.views.size() == record.extended.size();
}

// The bytes of a view's blocks, each with its 4 header bytes.
size_t extendedLength(const RecordExtendedData& ext) {
  // Empty slots are skipped exactly as serializeRecord skips them, so this count equals the bytes
  // actually written. Example: blocks of 10 and 0 data bytes give 4 + 10 = 14.
  size_t total = 0;
  for (const RecordBlock& b : ext.blocks) {
    if (!b.data.empty()) total += kBlockHeaderSize + b.data.size();
  }
  return total;
}

}  // namespace

int createAnsiRecord(MinutiaeRecord& record, int width, int height, int xResolution,
                     int yResolution, int viewCount) {
  return createRecord(record, RecordStandard::kAnsi, width, height, xResolution, yResolution,
                      viewCount);
}

int createIsoRecord(MinutiaeRecord& record, int width, int height, int xResolution,
                    int yResolution, int viewCount) {
  return createRecord(record, RecordStandard::kIso, width, height, xResolution, yResolution,
                      viewCount);
}

int setRecordProductIdentifier(MinutiaeRecord& record, uint16_t owner, uint16_t type) {
  // An ISO header has no product identifier; offset 10 would fall inside its u32 length field.
  if (record.standard != RecordStandard::kAnsi) return kRecordBadArgument;
  storeU16BE(record.header.data() + kAnsiProductOffset, owner);
  storeU16BE(record.header.data() + kAnsiProductOffset + 2, type);
  return kRecordOk;
}

int setRecordView(MinutiaeRecord& record, int view, int fingerPosition, int viewNumber,
                  int impressionType, int quality, int minutiaCount) {
  if (!validView(record, view) || fingerPosition < 0 || fingerPosition > kMaxFingerPosition ||
      viewNumber < 0 || viewNumber > kMaxViewNumber || impressionType < 0 ||
      impressionType > kMaxImpressionType || quality < 0 || quality > kMaxRecordQuality ||
      !fitsU8(minutiaCount)) {
    return kRecordBadArgument;
  }
  RecordView& v = record.views[static_cast<size_t>(view)];
  v.fingerPosition = static_cast<uint8_t>(fingerPosition);
  // Example: view number 3 and impression type 1 pack to 0x31; getRecordView splits it back with
  // >> 4 and & 0x0F.
  v.viewImpression = static_cast<uint8_t>((viewNumber << 4) | impressionType);
  v.quality = static_cast<uint8_t>(quality);
  v.minutiaCount = static_cast<uint8_t>(minutiaCount);
  // Reassigning discards any minutiae set earlier for this view and zeroes every entry.
  v.minutiae.assign(static_cast<size_t>(minutiaCount) * kMinutiaEntrySize, 0);
  return kRecordOk;
}

uint16_t recordWidth(const MinutiaeRecord& record) {
  return loadU16BE(record.header.data() + equipmentOffset(record) + 2);
}

uint16_t recordHeight(const MinutiaeRecord& record) {
  return loadU16BE(record.header.data() + equipmentOffset(record) + 4);
}

int checkRecordCoordinate(const MinutiaeRecord& record, int x, int y) {
  // A coordinate equal to the declared width or height is accepted; only values strictly beyond it
  // are refused.
  if (x < 0 || y < 0 || x > kMaxRecordCoordinate || y > kMaxRecordCoordinate ||
      x > recordWidth(record) || y > recordHeight(record)) {
    return kRecordCoordinateOutOfRange;
  }
  return kRecordOk;
}

int setRecordMinutia(MinutiaeRecord& record, int view, int index, int type, int x, int y,
                     int angle, int quality) {
  if (!validView(record, view)) return kRecordBadArgument;
  RecordView& v = record.views[static_cast<size_t>(view)];
  if (index < 0 || index >= v.minutiaCount || type < 0 || type > kMaxRecordMinutiaType ||
      !fitsU8(angle) || quality < 0 || quality > kMaxRecordQuality) {
    return kRecordBadArgument;
  }
  // The coordinate is checked after every other argument, so a call with both a bad index and a
  // bad coordinate returns kRecordBadArgument; nothing is written on either failure.
  if (checkRecordCoordinate(record, x, y) != kRecordOk) return kRecordCoordinateOutOfRange;
  uint8_t* e = v.minutiae.data() + static_cast<size_t>(index) * kMinutiaEntrySize;
  // The type takes the top two bits and x the low 14. Example: type 2, x 100 gives 0x8000 | 0x0064
  // = 0x8064.
  storeU16BE(e, static_cast<uint16_t>((type << 14) | x));
  storeU16BE(e + 2, static_cast<uint16_t>(y));
  e[4] = static_cast<uint8_t>(angle);
  e[5] = static_cast<uint8_t>(quality);
  return kRecordOk;
}

int setRecordBlockCount(MinutiaeRecord& record, int view, int count) {
  if (!validView(record, view) || !fitsU8(count)) return kRecordBadArgument;
  RecordExtendedData& ext = record.extended[static_cast<size_t>(view)];
  // Any blocks already set for this view are dropped, not kept in the new slots.
  ext.blocks.clear();
  ext.blocks.resize(static_cast<size_t>(count));
  ext.totalLength = 0;
  return kRecordOk;
}

int setRecordBlock(MinutiaeRecord& record, int view, int index, uint16_t type, size_t size,
                   const uint8_t* data) {
  if (!validView(record, view)) return kRecordBadArgument;
  RecordExtendedData& ext = record.extended[static_cast<size_t>(view)];
  if (index < 0 || static_cast<size_t>(index) >= ext.blocks.size() || size == 0 ||
      size > kMaxBlockDataSize || data == nullptr) {
    return kRecordBadArgument;
  }
  RecordBlock& b = ext.blocks[static_cast<size_t>(index)];
  b.data.assign(data, data + size);
  b.type = type;
  // Example: 10 data bytes give a length field of 14 for ANSI and 10 for ISO; the 65531 cap on
  // size keeps both within 16 bits.
  b.length = static_cast<uint16_t>(blockLengthField(blockLengthForm(record.standard), size));
  return kRecordOk;
}

// Returns 0 as the failure value, which callers test before writing. Example: ISO header 24 plus
// one view with 3 minutiae and one 10-byte block gives 24 + 4 + 18 + 2 + 14 = 62.
size_t recordLength(const MinutiaeRecord& record) {
  if (record.views.size() != record.extended.size()) return 0;
  size_t total = headerSize(record);
  for (size_t i = 0; i < record.views.size(); ++i) {
    const size_t ext = extendedLength(record.extended[i]);
    // Each view's extended length is written as a u16, so a view beyond 65535 fails the whole
    // record.
    if (ext > static_cast<size_t>(kMaxU16)) return 0;
    total += kViewHeaderSize + kMinutiaEntrySize * record.views[i].minutiaCount +
             kExtendedLengthSize + ext;
  }
  const size_t limit = record.standard == RecordStandard::kAnsi
                           ? static_cast<size_t>(kMaxU16)
                           : static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return total <= limit ? total : 0;
}

int serializeRecord(MinutiaeRecord& record, uint8_t* out, int* size) {
  if (out == nullptr || size == nullptr) return kRecordBadArgument;
  const size_t length = recordLength(record);
  // All checks happen before anything is stored, so on refusal neither out nor the record's header
  // is changed.
  if (length == 0 || *size < 0 || static_cast<size_t>(*size) < length) return kRecordBadArgument;

  uint8_t* h = record.header.data();
  if (record.standard == RecordStandard::kAnsi) {
    // The header is mutated in place, so after a successful call it holds the written length and
    // getRecordHeader reports it.
    storeU16BE(h + kLengthOffset, static_cast<uint16_t>(length));
  } else {
    storeU32BE(h + kLengthOffset, static_cast<uint32_t>(length));
  }
  // The writes below follow the same layout recordLength counts, so they fill exactly `length`
  // bytes.
  ByteWriter w(out, length);
  w.writeBytes(h, headerSize(record));
  for (size_t i = 0; i < record.views.size(); ++i) {
    const RecordView& v = record.views[i];
    RecordExtendedData& ext = record.extended[i];
    // totalLength is recomputed from the current blocks on every serialisation, so a block set
    // after the last call is still counted.
    ext.totalLength = static_cast<uint16_t>(extendedLength(ext));
    w.u8(v.fingerPosition);
    w.u8(v.viewImpression);
    w.u8(v.quality);
    w.u8(v.minutiaCount);
    w.writeBytes(v.minutiae.data(), kMinutiaEntrySize * v.minutiaCount);
    w.u16be(ext.totalLength);
    for (const RecordBlock& b : ext.blocks) {
      // Unset slots contribute no bytes, matching extendedLength and the totalLength just written.
      if (b.data.empty()) continue;
      w.u16be(b.type);
      w.u16be(b.length);
      w.writeBytes(b.data.data(), b.data.size());
    }
  }
  *size = static_cast<int>(length);
  return kRecordOk;
}

int writeRecordFile(MinutiaeRecord& record, const char* path) {
  if (path == nullptr) return kRecordBadArgument;
  const size_t length = recordLength(record);
  if (length == 0) return kRecordBadArgument;
  // The record is serialised into memory first, so a record that cannot be serialised fails before
  // the file is opened or truncated.
  std::vector<uint8_t> bytes(length);
  int size = static_cast<int>(length);
  if (serializeRecord(record, bytes.data(), &size) != kRecordOk) return kRecordBadArgument;
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return kRecordBadArgument;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, since buffered data can fail to reach the file when it is closed.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? kRecordOk : kRecordBadArgument;
}

void freeRecord(MinutiaeRecord& record) {
  record.views.clear();
  // shrink_to_fit releases the capacity too; the standard field is left as it was.
  record.views.shrink_to_fit();
  record.extended.clear();
  record.extended.shrink_to_fit();
  record.header.fill(0);
}

int getRecordHeader(const MinutiaeRecord& record, RecordHeaderFields* out) {
  if (out == nullptr) return kRecordBadArgument;
  const uint8_t* h = record.header.data();
  const size_t e = equipmentOffset(record);
  RecordHeaderFields f;
  if (record.standard == RecordStandard::kAnsi) {
    f.length = loadU16BE(h + kLengthOffset);
    // The owner and type stored by setRecordProductIdentifier come back as one u32, owner in the
    // high 16 bits.
    f.productIdentifier = loadU32BE(h + kAnsiProductOffset);
  } else {
    f.length = loadU32BE(h + kLengthOffset);
  }
  f.captureEquipment = loadU16BE(h + e);
  f.width = loadU16BE(h + e + 2);
  f.height = loadU16BE(h + e + 4);
  f.xResolution = loadU16BE(h + e + 6);
  f.yResolution = loadU16BE(h + e + 8);
  f.viewCount = h[e + 10];
  *out = f;
  return kRecordOk;
}

int getRecordView(const MinutiaeRecord& record, int view, RecordViewFields* out) {
  if (out == nullptr || !validView(record, view)) return kRecordBadArgument;
  const RecordView& v = record.views[static_cast<size_t>(view)];
  out->fingerPosition = v.fingerPosition;
  out->viewNumber = static_cast<uint8_t>(v.viewImpression >> 4);
  out->impressionType = static_cast<uint8_t>(v.viewImpression & 0x0F);
  out->quality = v.quality;
  out->minutiaCount = v.minutiaCount;
  out->blockCount = static_cast<uint8_t>(record.extended[static_cast<size_t>(view)].blocks.size());
  return kRecordOk;
}

int getRecordMinutia(const MinutiaeRecord& record, int view, int index,
                     RecordMinutiaFields* out) {
  if (out == nullptr || !validView(record, view)) return kRecordBadArgument;
  const RecordView& v = record.views[static_cast<size_t>(view)];
  if (index < 0 || index >= v.minutiaCount) return kRecordBadArgument;
  const uint8_t* e = v.minutiae.data() + static_cast<size_t>(index) * kMinutiaEntrySize;
  const uint16_t word = loadU16BE(e);
  // Bits 15..14 give the type and the low 14 bits x; y is masked the same way, so any bits above
  // 14 in its word are dropped.
  out->type = static_cast<uint8_t>(word >> 14);
  out->x = static_cast<uint16_t>(word & kMaxRecordCoordinate);
  out->y = static_cast<uint16_t>(loadU16BE(e + 2) & kMaxRecordCoordinate);
  out->angle = e[4];
  out->quality = e[5];
  return kRecordOk;
}

int getRecordBlock(const MinutiaeRecord& record, int view, int index, uint16_t* type,
                   uint16_t* length, const uint8_t** data) {
  if (type == nullptr || length == nullptr || data == nullptr || !validView(record, view)) {
    return kRecordBadArgument;
  }
  const RecordExtendedData& ext = record.extended[static_cast<size_t>(view)];
  if (index < 0 || static_cast<size_t>(index) >= ext.blocks.size()) return kRecordBadArgument;
  const RecordBlock& b = ext.blocks[static_cast<size_t>(index)];
  *type = b.type;
  *length = b.length;
  *data = b.data.empty() ? nullptr : b.data.data();
  return kRecordOk;
}

}  // namespace ridgel
