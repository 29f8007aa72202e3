// Tests of the minutiae record builder: argument checks as a table, block
// data, lengths, serialisation into a buffer and a file, getters.
#include "features/formats/iso_ansi/minutiae_record_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "features/formats/iso_ansi/record_block_lists.h"

namespace ridgel {
namespace {

// ISO record 300 x 400, one view of 2 minutiae and 2 block slots.
MinutiaeRecord smallRecord(RecordStandard standard) {
  // Only the create call depends on the standard; both branches build a 300 x 400 frame at 197 by
  // 197 with one view, so each test can switch standards while the later view and block steps stay
  // the same.
  MinutiaeRecord r;
  if (standard == RecordStandard::kIso) {
    EXPECT_EQ(createIsoRecord(r, 300, 400, 197, 197, 1), kRecordOk);
  } else {
    EXPECT_EQ(createAnsiRecord(r, 300, 400, 197, 197, 1), kRecordOk);
  }
  // The arguments after the record are view index, finger position, view number, impression type,
  // quality and minutia count, in the order the argument-check table below tests them. View 0 gets
  // quality 60 and two minutia entries.
  EXPECT_EQ(setRecordView(r, 0, 0, 0, 0, 60, 2), kRecordOk);
  EXPECT_EQ(setRecordBlockCount(r, 0, 2), kRecordOk);
  return r;
}

MinutiaeRecord smallIsoRecord() { return smallRecord(RecordStandard::kIso); }

// Sizes the buffer from recordLength and checks that serializeRecord fills exactly that many
// bytes. A record whose lengths overflow gives length 0, so callers of this helper expect a
// well-formed record.
std::vector<uint8_t> serialize(MinutiaeRecord& r) {
  std::vector<uint8_t> out(recordLength(r));
  // The size is passed in and out: the buffer capacity goes in, and the count of bytes written
  // comes back.
  int size = static_cast<int>(out.size());
  EXPECT_EQ(serializeRecord(r, out.data(), &size), kRecordOk);
  EXPECT_EQ(static_cast<size_t>(size), out.size());
  return out;
}

// One row of the argument-check table. The name labels a failure, call runs one builder function
// on a fresh record, and expected is the raw status it must return.
struct BuilderCase {
  const char* name;
  std::function<int(MinutiaeRecord&)> call;
  int expected;
};

TEST(MinutiaeRecordBuilder, ArgumentChecks) {
  // The buffer is larger than the biggest block size tried, so the 65531- and 65532-byte cases
  // read real memory and the outcome depends on the size check alone.
  const std::vector<uint8_t> data(70000, 0xAB);
  // Every row runs against a fresh smallIsoRecord: one view, two minutiae, two block slots, 300 x
  // 400. This is why view 1, minutia 2 and block 2 are out of range, x = 300 is accepted and x =
  // 301 is not. Expected 0 marks acceptance, 1 a refused argument, and 2 the status the coordinate
  // test below names kRecordCoordinateOutOfRange.
  const BuilderCase cases[] = {
      {"create width above 16 bits", [](MinutiaeRecord& r) { return createIsoRecord(r, 65536, 1, 1, 1, 1); }, 1},
      {"create 256 views", [](MinutiaeRecord& r) { return createAnsiRecord(r, 1, 1, 1, 1, 256); }, 1},
      {"view beyond count", [](MinutiaeRecord& r) { return setRecordView(r, 1, 0, 0, 0, 0, 1); }, 1},
      {"negative view", [](MinutiaeRecord& r) { return setRecordView(r, -1, 0, 0, 0, 0, 1); }, 1},
      {"finger position 10", [](MinutiaeRecord& r) { return setRecordView(r, 0, 10, 0, 0, 0, 1); }, 0},
      {"finger position 11", [](MinutiaeRecord& r) { return setRecordView(r, 0, 11, 0, 0, 0, 1); }, 1},
      {"view number 16", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 16, 0, 0, 1); }, 1},
      {"impression 8", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 8, 0, 1); }, 0},
      {"impression 9", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 9, 0, 1); }, 1},
      {"view quality 101", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 0, 101, 1); }, 1},
      {"255 minutiae", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 0, 0, 255); }, 0},
      {"256 minutiae", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 0, 0, 256); }, 1},
      {"negative minutia count", [](MinutiaeRecord& r) { return setRecordView(r, 0, 0, 0, 0, 0, -1); }, 1},
      {"minutia index beyond count", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 2, 1, 0, 0, 0, 0); }, 1},
      {"minutia in a bad view", [](MinutiaeRecord& r) { return setRecordMinutia(r, 1, 0, 1, 0, 0, 0, 0); }, 1},
      {"minutia type 3", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 3, 0, 0, 0, 0); }, 1},
      {"minutia quality 101", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 0, 0, 0, 101); }, 1},
      {"minutia angle 256", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 0, 0, 256, 0); }, 1},
      {"x = width", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 300, 0, 0, 0); }, 0},
      {"x = width + 1", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 301, 0, 0, 0); }, 2},
      {"y = height + 1", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 0, 401, 0, 0); }, 2},
      {"negative x", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, -1, 0, 0, 0); }, 2},
      {"negative y", [](MinutiaeRecord& r) { return setRecordMinutia(r, 0, 0, 1, 0, -1, 0, 0); }, 2},
      {"x beyond 14 bits", [](MinutiaeRecord& r) {
         // The frame is widened to 65535 so that x = 16384 passes the width check and only the
         // 14-bit limit (at most 16383) can refuse it. The first two calls' results are ignored.
         createIsoRecord(r, 65535, 65535, 197, 197, 1);
         setRecordView(r, 0, 0, 0, 0, 0, 1);
         return setRecordMinutia(r, 0, 0, 1, 16384, 0, 0, 0); }, 2},
      {"256 block slots", [](MinutiaeRecord& r) { return setRecordBlockCount(r, 0, 256); }, 1},
      {"block count in a bad view", [](MinutiaeRecord& r) { return setRecordBlockCount(r, 3, 1); }, 1},
      {"block index beyond count", [&](MinutiaeRecord& r) { return setRecordBlock(r, 0, 2, 5, 1, data.data()); }, 1},
      {"block of size 0", [&](MinutiaeRecord& r) { return setRecordBlock(r, 0, 0, 5, 0, data.data()); }, 1},
      {"block without data", [](MinutiaeRecord& r) { return setRecordBlock(r, 0, 0, 5, 1, nullptr); }, 1},
      {"block of 65531 bytes", [&](MinutiaeRecord& r) { return setRecordBlock(r, 0, 0, 5, 65531, data.data()); }, 0},
      {"block of 65532 bytes", [&](MinutiaeRecord& r) { return setRecordBlock(r, 0, 0, 5, 65532, data.data()); }, 1},
      {"core x = width + 1", [](MinutiaeRecord& r) {
         // The list is set up for one core and no deltas, but the core setter still takes the
         // record, so it is checked against the record's 300-pixel width.
         IsoCoreDeltaList l;
         isoCoreDeltaInit(l, 1, 0);
         return isoCoreDeltaSetCore(l, r, 0, 0, 301, 0, 0); }, 2},
      {"core angle flag 2", [](MinutiaeRecord& r) {
         IsoCoreDeltaList l;
         isoCoreDeltaInit(l, 1, 0);
         return isoCoreDeltaSetCore(l, r, 0, 2, 1, 1, 0); }, 1},
      {"delta index beyond count", [](MinutiaeRecord& r) {
         IsoCoreDeltaList l;
         isoCoreDeltaInit(l, 1, 1);
         return isoCoreDeltaSetDelta(l, r, 1, 0, 1, 1, 0, 0, 0); }, 1},
      {"64 cores", [](MinutiaeRecord&) { IsoCoreDeltaList l; return isoCoreDeltaInit(l, 64, 0); }, 1},
      {"ANSI angle flag 2", [](MinutiaeRecord&) { AnsiCoreDeltaList l; return ansiCoreDeltaInit(l, 1, 1, 2, 0); }, 1},
      {"segment index beyond count", [](MinutiaeRecord&) {
         SegmentList l;
         segmentListInit(l, 1);
         return segmentListSet(l, 1, 0, 1); }, 1},
      {"segment minutia 256", [](MinutiaeRecord&) {
         SegmentList l;
         segmentListInit(l, 1);
         return segmentListSet(l, 0, 256, 1); }, 1},
      {"ridge-count method 3", [](MinutiaeRecord&) { RidgeCountList l; return ridgeCountInit(l, 3, 1); }, 1},
  };
  // A new record per row, so a call that changes state cannot affect the rows after it.
  for (const BuilderCase& c : cases) {
    MinutiaeRecord r = smallIsoRecord();
    EXPECT_EQ(c.call(r), c.expected) << c.name;
  }
}

TEST(MinutiaeRecordBuilder, RefusedMinutiaLeavesItsZeroEntry) {
  MinutiaeRecord r = smallIsoRecord();
  ASSERT_EQ(setRecordMinutia(r, 0, 0, 2, 10, 20, 30, 40), kRecordOk);
  // Targets the same entry 0 as the accepted call above. The checks below show the refused call
  // writes nothing, not even the fields that were valid.
  ASSERT_EQ(setRecordMinutia(r, 0, 0, 1, 301, 20, 30, 40), kRecordCoordinateOutOfRange);
  RecordMinutiaFields m;
  ASSERT_EQ(getRecordMinutia(r, 0, 0, &m), kRecordOk);
  EXPECT_EQ(m.type, 2);  // unchanged by the refused call
  ASSERT_EQ(getRecordMinutia(r, 0, 1, &m), kRecordOk);
  EXPECT_EQ(m.type, 0);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
}

TEST(MinutiaeRecordBuilder, BufferOneByteTooSmallWritesNothing) {
  MinutiaeRecord r = smallIsoRecord();
  const size_t length = recordLength(r);
  std::vector<uint8_t> out(length, 0xEE);
  // The capacity is exactly one byte below recordLength.
  int size = static_cast<int>(length) - 1;
  EXPECT_EQ(serializeRecord(r, out.data(), &size), kRecordBadArgument);
  // On refusal the size is left as it came in, and the buffer keeps its 0xEE fill.
  EXPECT_EQ(size, static_cast<int>(length) - 1);
  EXPECT_EQ(out, std::vector<uint8_t>(length, 0xEE));
  EXPECT_EQ(serializeRecord(r, nullptr, &size), kRecordBadArgument);
  EXPECT_EQ(serializeRecord(r, out.data(), nullptr), kRecordBadArgument);
}

TEST(MinutiaeRecordBuilder, EmptyViewTakesSixBytesAfterTheHeader) {
  MinutiaeRecord iso;
  ASSERT_EQ(createIsoRecord(iso, 10, 10, 197, 197, 1), kRecordOk);
  const std::vector<uint8_t> isoBytes = serialize(iso);
  // ISO layout: an 8-byte identifier, a 4-byte total length (30), 2 zero bytes, width, height and
  // both resolutions as 16-bit big-endian values, the view count and a zero byte, which makes a
  // 24-byte header. The view that was never set follows as 4 zero header bytes and a zero 2-byte
  // extended data length.
  EXPECT_EQ(isoBytes, (std::vector<uint8_t>{'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 0, 0, 30,
                                            0, 0, 0, 10, 0, 10, 0, 197, 0, 197, 1, 0,
                                            0, 0, 0, 0, 0, 0}));
  MinutiaeRecord ansi;
  ASSERT_EQ(createAnsiRecord(ansi, 10, 10, 197, 197, 1), kRecordOk);
  const std::vector<uint8_t> ansiBytes = serialize(ansi);
  // ANSI differs only in the header: a 2-byte total length (32) and 6 more zero bytes before the
  // dimensions, which makes 26 bytes. The same 6 zero bytes follow for the empty view.
  EXPECT_EQ(ansiBytes, (std::vector<uint8_t>{'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 32,
                                             0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 197, 0, 197, 1, 0,
                                             0, 0, 0, 0, 0, 0}));
}

// A block's length field counts its data alone in ISO records and the whole
// block in ANSI records; the view's extended data length counts every byte
// of its blocks in both.
TEST(MinutiaeRecordBuilder, SegmentBlockOfThreePairs) {
  // lengthField is what the block's own length field must read: 12 data bytes for ISO, and the
  // same 12 plus the 4 bytes of block type and length for ANSI.
  struct Case {
    RecordStandard standard;
    size_t header;
    uint16_t lengthField;
  };
  for (const Case& c : {Case{RecordStandard::kIso, kIsoHeaderSize, 12},
                        Case{RecordStandard::kAnsi, kAnsiHeaderSize, 16}}) {
  // Tags failures with 12 or 16, which tells the ISO and ANSI runs apart.
  SCOPED_TRACE(c.lengthField);
  MinutiaeRecord r = smallRecord(c.standard);
  SegmentList list;
  ASSERT_EQ(segmentListInit(list, 3), kRecordOk);
  ASSERT_EQ(segmentListSet(list, 0, 0, 1), kRecordOk);
  ASSERT_EQ(segmentListSet(list, 1, 1, 2), kRecordOk);
  ASSERT_EQ(segmentListSet(list, 2, 7, 255), kRecordOk);
  // Puts the list into view 0, block slot 1. Adding the block consumes the list, as the empty
  // pairs check shows.
  ASSERT_EQ(addSegmentBlock(r, list, 0, 1), kRecordOk);
  EXPECT_TRUE(list.pairs.empty());

  uint16_t type = 0, length = 0;
  const uint8_t* data = nullptr;
  ASSERT_EQ(getRecordBlock(r, 0, 1, &type, &length, &data), kRecordOk);
  EXPECT_EQ(type, kBlockSegments);
  EXPECT_EQ(length, c.lengthField);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 12),
            (std::vector<uint8_t>{'S', 'E', 'G', 0, 3, 0, 0, 1, 1, 2, 7, 255}));

  // The unset slot 0 adds nothing; the view's extended data is this block.
  const std::vector<uint8_t> bytes = serialize(r);
  // The extended data length sits after the header, the 4-byte view header and 2 x 6 minutia
  // bytes. For ISO: 24 + 16 = 40.
  const size_t ext = c.header + 16;
  ASSERT_EQ(bytes.size(), c.header + 4 + 12 + 2 + 16);
  EXPECT_EQ(bytes[ext], 0);
  EXPECT_EQ(bytes[ext + 1], 16);
  // The block's 2-byte type comes first, then its 2-byte length, whose low byte is checked at ext
  // + 5.
  EXPECT_EQ(bytes[ext + 2], 0x10);
  EXPECT_EQ(bytes[ext + 3], 0x01);
  EXPECT_EQ(bytes[ext + 5], c.lengthField);
  EXPECT_EQ(r.extended[0].totalLength, 16);
  }
}

// ISO core and delta bytes: a count byte, then entries of x and y as 16-bit big-endian values.
// When the flag argument is 1, bit 0x40 is set in x's high byte and the angles follow. For the
// first core, 0x123 becomes 0x41 0x23 and angle 200 is kept. For the second core, flag 0 gives
// 0x00 0x01 and its angle 99 is dropped.
TEST(MinutiaeRecordBuilder, CoreDeltaBlockData) {
  MinutiaeRecord r = smallIsoRecord();
  IsoCoreDeltaList iso;
  ASSERT_EQ(isoCoreDeltaInit(iso, 2, 1), kRecordOk);
  ASSERT_EQ(isoCoreDeltaSetCore(iso, r, 0, 1, 0x123, 0x45, 200), kRecordOk);
  ASSERT_EQ(isoCoreDeltaSetCore(iso, r, 1, 0, 1, 2, 99), kRecordOk);
  ASSERT_EQ(isoCoreDeltaSetDelta(iso, r, 0, 1, 3, 4, 10, 20, 30), kRecordOk);
  EXPECT_EQ(isoCoreDeltaBytes(iso),
            (std::vector<uint8_t>{2, 0x41, 0x23, 0x00, 0x45, 200, 0x00, 0x01, 0x00, 0x02,
                                  1, 0x40, 0x03, 0x00, 0x04, 10, 20, 30}));

  AnsiCoreDeltaList ansi;
  // In the ANSI bytes, the core count byte 0x41 has bit 0x40 set and the core keeps angle 7. The
  // delta count byte 0x01 has no such bit, and the delta's angles 1, 2, 3 are not written.
  ASSERT_EQ(ansiCoreDeltaInit(ansi, 1, 1, 1, 0), kRecordOk);
  ASSERT_EQ(ansiCoreDeltaSetCore(ansi, r, 0, 5, 6, 7), kRecordOk);
  ASSERT_EQ(ansiCoreDeltaSetDelta(ansi, r, 0, 8, 9, 1, 2, 3), kRecordOk);
  EXPECT_EQ(ansiCoreDeltaBytes(ansi),
            (std::vector<uint8_t>{0x41, 0, 5, 0, 6, 7, 0x01, 0, 8, 0, 9}));

  // Adding the block consumes the list. Its 18 data bytes match the byte string above.
  ASSERT_EQ(addIsoCoreDeltaBlock(r, iso, 0, 0), kRecordOk);
  EXPECT_TRUE(iso.cores.empty());
  uint16_t type = 0, length = 0;
  const uint8_t* data = nullptr;
  ASSERT_EQ(getRecordBlock(r, 0, 0, &type, &length, &data), kRecordOk);
  EXPECT_EQ(type, kBlockCoresDeltas);
  EXPECT_EQ(length, 18);  // ISO: the data alone
}

TEST(MinutiaeRecordBuilder, RidgeCountBlockData) {
  MinutiaeRecord r = smallIsoRecord();
  RidgeCountList list;
  // Two entries are set up, so index 2 is refused below. In the data, the method byte comes first
  // and is followed by three bytes per entry.
  ASSERT_EQ(ridgeCountInit(list, 2, 2), kRecordOk);
  ASSERT_EQ(ridgeCountSet(list, 0, 1, 2, 3), kRecordOk);
  ASSERT_EQ(ridgeCountSet(list, 1, 4, 5, 6), kRecordOk);
  EXPECT_EQ(ridgeCountSet(list, 2, 4, 5, 6), kRecordBadArgument);
  EXPECT_EQ(ridgeCountBytes(list), (std::vector<uint8_t>{2, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(addRidgeCountBlock(r, list, 0, 0), kRecordOk);
  uint16_t type = 0, length = 0;
  const uint8_t* data = nullptr;
  ASSERT_EQ(getRecordBlock(r, 0, 0, &type, &length, &data), kRecordOk);
  EXPECT_EQ(type, kBlockRidgeCounts);
  EXPECT_EQ(length, 7);
}

TEST(MinutiaeRecordBuilder, LengthsThatDoNotFitTheirFieldsFail) {
  // kMaxBlockDataSize bytes make one block of 65535 bytes once its 4-byte block header is added.
  const std::vector<uint8_t> data(kMaxBlockDataSize, 1);
  // Two full blocks: the view's 16-bit extended data length overflows.
  MinutiaeRecord iso = smallIsoRecord();
  ASSERT_EQ(setRecordBlock(iso, 0, 0, 5, data.size(), data.data()), kRecordOk);
  ASSERT_EQ(setRecordBlock(iso, 0, 1, 5, data.size(), data.data()), kRecordOk);
  // Two such blocks need 131070 bytes, which is beyond the view's 16-bit extended length field.
  // recordLength reports 0 and serializeRecord refuses the record without touching size.
  EXPECT_EQ(recordLength(iso), 0u);
  std::vector<uint8_t> out(200000);
  int size = static_cast<int>(out.size());
  EXPECT_EQ(serializeRecord(iso, out.data(), &size), kRecordBadArgument);
  EXPECT_EQ(size, 200000);

  // One full block fits ISO's 32-bit record length but not ANSI's 16 bits.
  MinutiaeRecord isoOne = smallIsoRecord();
  ASSERT_EQ(setRecordBlock(isoOne, 0, 0, 5, data.size(), data.data()), kRecordOk);
  // ISO's 32-bit total: 24 + 4 + 12 + 2 + 65535 = 65577.
  EXPECT_EQ(recordLength(isoOne), kIsoHeaderSize + 4 + 12 + 2 + 65535);
  MinutiaeRecord ansi;
  ASSERT_EQ(createAnsiRecord(ansi, 300, 400, 197, 197, 1), kRecordOk);
  ASSERT_EQ(setRecordView(ansi, 0, 0, 0, 0, 0, 2), kRecordOk);
  ASSERT_EQ(setRecordBlockCount(ansi, 0, 1), kRecordOk);
  ASSERT_EQ(setRecordBlock(ansi, 0, 0, 5, data.size(), data.data()), kRecordOk);
  // The same layout with ANSI's 26-byte header is 65579 bytes, which does not fit its 16-bit total
  // length, so the result is 0.
  EXPECT_EQ(recordLength(ansi), 0u);
  // size still holds 200000 from the ISO attempt, so capacity is not the cause of this refusal.
  EXPECT_EQ(serializeRecord(ansi, out.data(), &size), kRecordBadArgument);
}

TEST(MinutiaeRecordBuilder, GettersReadBackWhatWasSet) {
  MinutiaeRecord r;
  ASSERT_EQ(createAnsiRecord(r, 512, 480, 197, 394, 2), kRecordOk);
  ASSERT_EQ(setRecordView(r, 1, 7, 3, 8, 90, 1), kRecordOk);
  // 16383 & 511 is 511, which lies inside the 512-pixel width.
  ASSERT_EQ(setRecordMinutia(r, 1, 0, 2, 16383 & 511, 479, 255, 100), kRecordOk);
  ASSERT_EQ(setRecordBlockCount(r, 1, 3), kRecordOk);
  serialize(r);

  RecordHeaderFields h;
  ASSERT_EQ(getRecordHeader(r, &h), kRecordOk);
  // 26-byte ANSI header, then the unset view 0 (4 + 2 bytes), then view 1 with its header, one
  // 6-byte minutia and a zero extended length. The three unset block slots add nothing: 44 bytes
  // in all.
  EXPECT_EQ(h.length, 26u + 4 + 2 + 4 + 6 + 2);
  EXPECT_EQ(h.width, 512);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.xResolution, 197);
  EXPECT_EQ(h.yResolution, 394);
  EXPECT_EQ(h.viewCount, 2);
  RecordViewFields v;
  ASSERT_EQ(getRecordView(r, 1, &v), kRecordOk);
  EXPECT_EQ(v.fingerPosition, 7);
  EXPECT_EQ(v.viewNumber, 3);
  EXPECT_EQ(v.impressionType, 8);
  EXPECT_EQ(v.quality, 90);
  EXPECT_EQ(v.minutiaCount, 1);
  EXPECT_EQ(v.blockCount, 3);
  RecordMinutiaFields m;
  ASSERT_EQ(getRecordMinutia(r, 1, 0, &m), kRecordOk);
  EXPECT_EQ(m.type, 2);
  EXPECT_EQ(m.x, 511);
  EXPECT_EQ(m.y, 479);
  EXPECT_EQ(m.angle, 255);
  EXPECT_EQ(m.quality, 100);

  EXPECT_EQ(getRecordHeader(r, nullptr), kRecordBadArgument);
  // Each call is refused for an index one past the end: view 2 of 2, minutia 1 of 1, block 3 of 3.
  // The final call is refused for a null output pointer.
  EXPECT_EQ(getRecordView(r, 2, &v), kRecordBadArgument);
  EXPECT_EQ(getRecordMinutia(r, 1, 1, &m), kRecordBadArgument);
  uint16_t type = 0, length = 0;
  const uint8_t* data = nullptr;
  EXPECT_EQ(getRecordBlock(r, 1, 3, &type, &length, &data), kRecordBadArgument);
  EXPECT_EQ(getRecordBlock(r, 1, 0, nullptr, &length, &data), kRecordBadArgument);

  // After freeRecord the view list is empty and the first header byte is zero.
  freeRecord(r);
  EXPECT_TRUE(r.views.empty());
  EXPECT_EQ(r.header[0], 0);
}

TEST(MinutiaeRecordBuilder, WritesTheSameBytesIntoAFile) {
  MinutiaeRecord r = smallIsoRecord();
  ASSERT_EQ(setRecordMinutia(r, 0, 1, 1, 100, 120, 149, 0), kRecordOk);
  const std::vector<uint8_t> expected = serialize(r);

  // mkstemp replaces the X's with a unique name and creates the file. The descriptor is closed
  // straight away because writeRecordFile opens the path itself.
  char path[] = "/tmp/ridgel_record_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(writeRecordFile(r, path), kRecordOk);
  // The buffer has 8 spare bytes, so any bytes written past the record would show up as a size
  // mismatch.
  std::vector<uint8_t> read(expected.size() + 8);
  std::FILE* f = std::fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  read.resize(std::fread(read.data(), 1, read.size(), f));
  std::fclose(f);
  // The file is removed before the comparison, so it is not left behind when the contents differ.
  std::remove(path);
  EXPECT_EQ(read, expected);

  EXPECT_EQ(writeRecordFile(r, nullptr), kRecordBadArgument);
  // A path in a directory that does not exist cannot be opened, and the call reports a bad
  // argument.
  EXPECT_EQ(writeRecordFile(r, "/nonexistent-dir/record.iso"), kRecordBadArgument);
}

}  // namespace
}  // namespace ridgel
