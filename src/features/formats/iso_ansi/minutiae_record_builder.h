// Minutiae record builder: assembles ANSI INCITS 378 (26-byte header) and
// ISO/IEC 19794-2 (24-byte header) finger minutiae records in memory and
// writes them, big-endian, into a buffer or a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ridgel {

// Results of every builder operation.
constexpr int kRecordOk = 0;
constexpr int kRecordBadArgument = 1;        // bad index, value out of range, missing buffer
constexpr int kRecordCoordinateOutOfRange = 2;

enum class RecordStandard : uint8_t { kAnsi, kIso };

constexpr size_t kAnsiHeaderSize = 26;
constexpr size_t kIsoHeaderSize = 24;
constexpr size_t kViewHeaderSize = 4;
constexpr size_t kMinutiaEntrySize = 6;
constexpr size_t kExtendedLengthSize = 2;
constexpr size_t kBlockHeaderSize = 4;
// A view's extended data, blocks with their 4 header bytes, is at most 65535
// bytes long (its u16 length field), so one block's data at most 65531.
constexpr size_t kMaxBlockDataSize = 0xFFFF - kBlockHeaderSize;

// What an extended-data block's u16 length field counts. ANSI INCITS
// 378-2004 counts the whole block, its type and length fields included;
// ISO/IEC 19794-2:2005 counts the block's data alone. The view's extended
// data length counts every byte of its blocks in both.
enum class BlockLengthForm : uint8_t { kWholeBlock, kDataOnly };

constexpr BlockLengthForm blockLengthForm(RecordStandard standard) {
  return standard == RecordStandard::kAnsi ? BlockLengthForm::kWholeBlock
                                           : BlockLengthForm::kDataOnly;
}

// The length field of a block of `dataSize` data bytes.
constexpr size_t blockLengthField(BlockLengthForm form, size_t dataSize) {
  return form == BlockLengthForm::kWholeBlock ? dataSize + kBlockHeaderSize : dataSize;
}
// Coordinates of minutiae, cores and deltas are 14-bit fields.
constexpr int kMaxRecordCoordinate = 0x3FFF;
constexpr int kMaxRecordQuality = 100;
constexpr int kMaxFingerPosition = 10;
constexpr int kMaxImpressionType = 8;
constexpr int kMaxViewNumber = 15;
constexpr int kMaxRecordMinutiaType = 2;

// Block types.
constexpr uint16_t kBlockRidgeCounts = 0x0001;
constexpr uint16_t kBlockCoresDeltas = 0x0002;
constexpr uint16_t kBlockSegments = 0x1001;

// One extended-data block. `length` is its length field as written (see
// BlockLengthForm); a slot never set has no data and contributes no bytes.
struct RecordBlock {
  uint16_t type = 0;
  uint16_t length = 0;
  std::vector<uint8_t> data;
};

// One finger view: its 4 header bytes and its minutia entries, each entry
// held as the 6 bytes that are written (u16 type << 14 | x, u16 y, u8 angle,
// u8 quality, big-endian), zero until set.
struct RecordView {
  uint8_t fingerPosition = 0;
  uint8_t viewImpression = 0;  // view number << 4 | impression type
  uint8_t quality = 0;
  uint8_t minutiaCount = 0;
  std::vector<uint8_t> minutiae;
};

// The extended data of one view.
struct RecordExtendedData {
  uint16_t totalLength = 0;  // filled in when the record is serialised
  std::vector<RecordBlock> blocks;
};

// A record under construction. The header holds its bytes as they are
// written. Not thread-safe; plain value, owns everything it holds.
struct MinutiaeRecord {
  RecordStandard standard = RecordStandard::kIso;
  std::array<uint8_t, kAnsiHeaderSize> header{};
  std::vector<RecordView> views;
  std::vector<RecordExtendedData> extended;
};

// ---- Building ------------------------------------------------------------

// Resets `record` to an empty record of the given standard: "FMR"+0, " 20"+0,
// the sizes, resolutions and view count; zeroed views and extended data.
// 1 when a size or resolution does not fit 16 bits or the view count 8 bits.
int createAnsiRecord(MinutiaeRecord& record, int width, int height, int xResolution,
                     int yResolution, int viewCount);
int createIsoRecord(MinutiaeRecord& record, int width, int height, int xResolution,
                    int yResolution, int viewCount);

// Sets the CBEFF product identifier of an ANSI record: owner and type, in
// that order. 1 for an ISO record, which has no such field.
int setRecordProductIdentifier(MinutiaeRecord& record, uint16_t owner, uint16_t type);

// Sets a view's header and allocates its zeroed minutia entries. 1 unless
// view < view count, position <= 10, view number <= 15, impression <= 8,
// quality <= 100 and 0 <= minutiaCount <= 255.
int setRecordView(MinutiaeRecord& record, int view, int fingerPosition, int viewNumber,
                  int impressionType, int quality, int minutiaCount);

// Writes one minutia entry. 1 unless view and index are in range, type <= 2,
// angle fits a byte and quality <= 100; 2 when x or y is negative, needs
// more than 14 bits, or x > width or y > height. A refused entry stays zero.
int setRecordMinutia(MinutiaeRecord& record, int view, int index, int type, int x, int y,
                     int angle, int quality);

// Allocates `count` (0..255) empty block slots for a view; 1 otherwise.
int setRecordBlockCount(MinutiaeRecord& record, int view, int count);

// Copies `size` bytes of data into a block slot with its type and length
// field (size + 4 for ANSI, size for ISO). 1 for a bad view or index, size 0
// or above 65531, or no data.
int setRecordBlock(MinutiaeRecord& record, int view, int index, uint16_t type, size_t size,
                   const uint8_t* data);

// ---- Writing -------------------------------------------------------------

// The record's length in bytes: header + for each view 4 + 6 x minutia count
// + 2 + the bytes of its blocks (4 + data each). 0 when a length field cannot hold it
// (a view's extended data above 65535, an ANSI record above 65535, any
// record above INT32_MAX).
size_t recordLength(const MinutiaeRecord& record);

// Writes the record into out (capacity *size). On success *size = length and
// 0; 1 without writing when out or size is null, *size is smaller than the
// record, or a length does not fit its field (see recordLength).
int serializeRecord(MinutiaeRecord& record, uint8_t* out, int* size);

// Writes the same bytes into a file opened "wb". 1 for a null path, a file
// that cannot be opened or written, or a record that cannot be serialised.
int writeRecordFile(MinutiaeRecord& record, const char* path);

// Frees the views, entries and blocks and zeroes the header.
void freeRecord(MinutiaeRecord& record);

// ---- Getters (host order); 1 for a bad index or a null output --------------

struct RecordHeaderFields {
  uint32_t length = 0;
  uint32_t productIdentifier = 0;  // ANSI only
  uint16_t captureEquipment = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t xResolution = 0;
  uint16_t yResolution = 0;
  uint8_t viewCount = 0;
};

struct RecordViewFields {
  uint8_t fingerPosition = 0;
  uint8_t viewNumber = 0;
  uint8_t impressionType = 0;
  uint8_t quality = 0;
  uint8_t minutiaCount = 0;
  uint8_t blockCount = 0;
};

struct RecordMinutiaFields {
  uint8_t type = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t angle = 0;
  uint8_t quality = 0;
};

int getRecordHeader(const MinutiaeRecord& record, RecordHeaderFields* out);
int getRecordView(const MinutiaeRecord& record, int view, RecordViewFields* out);
int getRecordMinutia(const MinutiaeRecord& record, int view, int index, RecordMinutiaFields* out);
// *data points into the record and stays valid until the slot changes.
int getRecordBlock(const MinutiaeRecord& record, int view, int index, uint16_t* type,
                   uint16_t* length, const uint8_t** data);

// Image width and height declared in the header.
uint16_t recordWidth(const MinutiaeRecord& record);
uint16_t recordHeight(const MinutiaeRecord& record);

// 2 when (x, y) cannot be stored in the record (negative, beyond 14 bits, or
// beyond the declared width or height), else 0.
int checkRecordCoordinate(const MinutiaeRecord& record, int x, int y);

}  // namespace ridgel
