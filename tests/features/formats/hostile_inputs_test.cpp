// Hostile template bytes: cut records, huge counts, bad indices and random
// bytes must give a null result without reading outside the input (run under
// ASan: every input lives in a heap block of exactly its own size).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using test::hexBytes;

// Copies bytes into a heap block of exactly their size.
std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& bytes) {
  // An empty input still gets a one-byte block, while readers are given the true size 0.
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return block;
}

bool readBounded(const std::vector<uint8_t>& bytes) {
  auto block = exactCopy(bytes);
  RdTemplate t;
  // A non-null result from the bounded read counts as acceptance.
  return t.deserializeBounded(ByteView(block.get(), bytes.size())) != nullptr;
}

std::vector<std::vector<uint8_t>> validRecords() {
  // One template is serialized in formats 1, 2 and 3, so every reader gets the same content to
  // cut.
  auto t = test::makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}, {120, 60, 1, 10}},
                              {{0, 1}, {1, 2}});
  t->pointCount = 3;
  t->points()[0] = {1, 1};
  t->points()[1] = {5, 1};
  t->points()[2] = {9, 3};
  t->polylineCount = 1;
  // The polyline covers points 0 to 2, inside pointCount 3, which satisfies the invariants checked
  // in the random test.
  t->polylines()[0] = {0, 2};
  return {test::serialize(*t, 1), test::serialize(*t, 2), test::serialize(*t, 3)};
}

TEST(HostileInputs, EveryCutRecordIsRejected) {
  for (const std::vector<uint8_t>& record : validRecords()) {
    ASSERT_FALSE(record.empty());
    ASSERT_TRUE(readBounded(record));
    // Every proper prefix, from length 0 to size - 1, must be refused.
    for (size_t n = 0; n < record.size(); ++n) {
      std::vector<uint8_t> cut(record.begin(), record.begin() + n);
      EXPECT_FALSE(readBounded(cut)) << "format " << int(record[2]) << " cut at " << n;
    }
  }
}

TEST(HostileInputs, HugeCountsAndBadIndices) {
  struct Case {
    const char* name;
    const char* hex;
  };
  const Case cases[] = {
      {"format 1, 255 minutiae in 10 bytes", "a7 ff 01 ff 01 00 01 00 01 00"},
      {"format 1, 32767 segments", "a7 ff 01 01 01 00 01 00 01 00 00 ff 7f 00 00"},
      {"format 1, segment index 200", "a7 ff 01 01 01 00 01 00 01 00 00 01 00 00 c8"},
      {"format 2, 255 entries in 11 bytes", "a7 ff 02 00 00 00 00 ff 01 01 01"},
      {"format 3, 65535 minutiae", "a7 ff 03 00 00 ff ff 01 00 01 00 01 00 00 00 00"},
      {"format 3, 32767 points", "a7 ff 03 00 00 01 00 01 00 01 00 01 00 00 00 00 01 00"
                                 " 00 00 00 00 00 ff 7f 00 00"},
      {"format 3, polyline count 10001", "a7 ff 03 00 00 01 00 01 00 01 00 01 00 00 00 00"
                                         " 01 00 00 00 00 00 00 00 00 11 27"},
      {"format 3, polyline past the points", "a7 ff 03 00 00 01 00 01 00 01 00 01 00 00 00 00"
                                             " 01 00 00 00 00 00 00 00 00 01 00 00 00 00 00"},
      {"format 3, segment index 1 of 1", "a7 ff 03 00 00 01 00 01 00 01 00 01 00 00 00 00"
                                         " 01 00 00 00 01 00 00"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(readBounded(hexBytes(c.hex))) << c.name;
  }
}

TEST(HostileInputs, LengthlessReadStaysInsideTheDeclaredRecord) {
  // Each record sits in a block of exactly its declared size; the lengthless
  // entry must find its end from the header alone.
  for (const std::vector<uint8_t>& record : validRecords()) {
    auto block = exactCopy(record);
    RdTemplate t;
    // There is no length here, so the returned end must land exactly at the block end for every
    // format.
    const unsigned char* end = t.deserializa(block.get());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, block.get() + record.size());
  }
  // A format-3 header declaring 10001 polylines is refused once the count
  // is read, before any polyline byte is touched.
  std::vector<uint8_t> tooMany = hexBytes(
      "a7 ff 03 00 00 01 00 01 00 01 00 01 00 00 00 00 01 00 00 00 00 00 00 00 00 11 27");
  auto block = exactCopy(tooMany);
  RdTemplate t;
  // A non-null result here would mean the reader went on past the count into bytes outside the
  // 27-byte block.
  EXPECT_EQ(t.deserializa(block.get()), nullptr);
}

TEST(HostileInputs, Format2WriterWithTinyBuffers) {
  auto t = test::makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  // Capacities 0 to 7 are all too small for a two-minutia format 2 record; each refusal must leave
  // size at the capacity given.
  for (int capacity = 0; capacity <= 7; ++capacity) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity ? capacity : 1]);
    int size = capacity;
    EXPECT_EQ(t->serializaFormato(out.get(), &size, kFormat2), nullptr) << capacity;
    EXPECT_EQ(size, capacity);
  }
  int negative = -5;
  uint8_t one[1];
  // A negative capacity is refused as well, before anything is written into `one`.
  EXPECT_EQ(t->serializaFormato(one, &negative, kFormat2), nullptr);
}

TEST(HostileInputs, RandomBytesBehindOwnHeaders) {
  // The fixed seed makes any failing iteration reproducible.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(3, 80);
  // One template is reused across all iterations, so an accepted read must leave consistent counts
  // whatever the previous input left behind.
  RdTemplate t;
  for (int iteration = 0; iteration < 6000; ++iteration) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length(rng)));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(rng));
    // A valid A7 FF header and a format code cycling through 1 to 3 send the random bytes past the
    // header check into each body reader.
    bytes[0] = 0xA7;
    bytes[1] = 0xFF;
    bytes[2] = static_cast<uint8_t>(1 + iteration % 3);
    // On even iterations byte 3 is limited to 0 to 3, so those small values come up far more often
    // than uniform bytes would give.
    if (bytes.size() > 3 && iteration % 2 == 0) bytes[3] = static_cast<uint8_t>(byte(rng) % 4);
    auto block = exactCopy(bytes);
    const unsigned char* end = t.deserializeBounded(ByteView(block.get(), bytes.size()));
    if (end != nullptr) {
      // An accepted read may stop before the end but never past it. Every segment and polyline
      // index it stores must fall inside the counts it also stored.
      EXPECT_LE(end, block.get() + bytes.size());
      for (int k = 0; k < t.segmentCount; ++k) {
        EXPECT_LT(t.segments[k].a, t.minutiaCount);
        EXPECT_LT(t.segments[k].b, t.minutiaCount);
      }
      for (int k = 0; k < t.polylineCount; ++k) {
        EXPECT_LE(0, t.polylines()[k].first);
        EXPECT_LE(t.polylines()[k].first, t.polylines()[k].last);
        EXPECT_LT(t.polylines()[k].last, t.pointCount);
      }
    }
  }
}

}  // namespace
}  // namespace ridgel
