// The AES base on the AES1610 geometry (128 x 8 frames): register batches,
// frame unpacking, shift search, stitching and the image flips.
#include "aes/aes_sensor_base.h"

#include <numeric>

#include "aes1610/sensor_aes1610.h"
#include "support/plugin_fixture.h"
#include "support/usb_helpers.h"

namespace plugintest {
namespace {

// An AES1610 frame is 128 pixels wide and 8 rows high, and packs 2 pixels per byte (512 bytes).
constexpr int kW = 128;
constexpr int kRows = 8;

class AesSensorBase : public FakeUsbTest {
 protected:
  // A plain bulk device is plugged as device 3 with no simulator, so every transfer either follows
  // a script or takes the device's default behaviour.
  void SetUp() override {
    FakeUsbTest::SetUp();
    key_ = fakeusb::plug(fakeusb::bulkDevice(kAesVendor, kAes1610Product, 3));
    sensor_ =
        std::make_unique<RdSensorAES1610>(openDevice(kAesVendor, kAes1610Product), "Au16103", "3");
  }
  // Keeps only bulk writes, in the order they were sent.
  std::vector<std::vector<uint8_t>> writes() {
    std::vector<std::vector<uint8_t>> out;
    for (const fakeusb::Record& r : fakeusb::transcript(key_)) {
      if (r.kind == fakeusb::Kind::BulkWrite) out.push_back(r.bytes);
    }
    return out;
  }
  // A frame whose row r holds distinct values (r * 16 + x) % 251.
  static std::vector<uint8_t> rowsFrom(int firstRow) {
    std::vector<uint8_t> frame(kW * kRows);
    for (int r = 0; r < kRows; ++r) {
      for (int x = 0; x < kW; ++x) {
        // Values depend on the absolute row firstRow + r, so rowsFrom(3) row 0 equals rowsFrom(0)
        // row 3. Row 1, x 2 gives (37 + 6) % 251 = 43.
        frame[r * kW + x] = static_cast<uint8_t>(((firstRow + r) * 37 + x * 3) % 251);
      }
    }
    return frame;
  }
  int key_ = 0;
  std::unique_ptr<RdSensorAES1610> sensor_;
};

TEST_F(AesSensorBase, RegisterPairsGoOutInBatchesSplitAtSeparators) {
  std::vector<uint8_t> twenty;
  for (int i = 1; i <= 20; ++i) twenty.insert(twenty.end(), {static_cast<uint8_t>(i), 0x55});
  // 20 pairs are 40 bytes and go out as 32 + 8, a batch of at most 16 pairs.
  EXPECT_EQ(sensor_->writeRegisters(twenty.data(), 20), 0);
  const uint8_t separated[] = {0x00, 0x11, 0x81, 0x01, 0x82, 0x02, 0x00, 0x99, 0x83, 0x03};
  // A pair whose register is 0x00 is not sent and ends the batch. The five pairs here therefore
  // give two writes, and a count of 0 gives none.
  EXPECT_EQ(sensor_->writeRegisters(separated, 5), 0);
  EXPECT_EQ(sensor_->writeRegisters(separated, 0), 0);
  const std::vector<std::vector<uint8_t>> sent = writes();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], std::vector<uint8_t>(twenty.begin(), twenty.begin() + 32));
  EXPECT_EQ(sent[1], std::vector<uint8_t>(twenty.begin() + 32, twenty.end()));
  EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x81, 0x01, 0x82, 0x02}));
  EXPECT_EQ(sent[3], (std::vector<uint8_t>{0x83, 0x03}));
}

TEST_F(AesSensorBase, RegisterWriteFailuresAreReturned) {
  const uint8_t pairs[] = {0x81, 0x01, 0x82, 0x02};
  // A failed write's code is returned unchanged.
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, fakeusb::kTimeout});
  EXPECT_EQ(sensor_->writeRegisters(pairs, 2), fakeusb::kTimeout);
  // Only 3 of 4 bytes accepted is reported as RD_CAP_SHORT_TRANSFER.
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {}, {}, 3});
  EXPECT_EQ(sensor_->writeRegisters(pairs, 2), RD_CAP_SHORT_TRANSFER);
  // writeRegisterBlock sends all pairs as one write with exactly these bytes.
  fakeusb::script(key_, {fakeusb::Kind::BulkWrite, 2, {0x81, 0x01, 0x82, 0x02}, {}, {}});
  EXPECT_EQ(sensor_->writeRegisterBlock(pairs, 2), 0);
  fakeusb::unplug(key_);
  EXPECT_EQ(sensor_->writeRegisters(pairs, 2), fakeusb::kNoDevice);
}

TEST_F(AesSensorBase, UnpacksThreeBitPixelsColumnByColumn) {
  // Column c's rows 2p and 2p+1 share byte 4c + p: the low nibble holds the even row and the high
  // nibble the odd row.
  std::vector<uint8_t> packed(kW * kRows / 2, 0x88);
  packed[0] = 0x57;          // column 0, rows 0 and 1
  packed[4 * 5 + 3] = 0x21;  // column 5, rows 6 and 7
  std::vector<uint8_t> frame(kW * kRows);
  sensor_->unpackFrame(packed.data(), frame.data());
  // Only the low 3 bits of each nibble count, times 36. 0x57 gives 7*36 = 252 for row 0 and 5*36 =
  // 180 for row 1.
  EXPECT_EQ(frame[0], 252);
  EXPECT_EQ(frame[kW], 180);
  // 0x21 at column 5, pair 3 gives 1*36 = 36 for row 6 and 2*36 = 72 for row 7.
  EXPECT_EQ(frame[6 * kW + 5], 36);
  EXPECT_EQ(frame[7 * kW + 5], 72);
  EXPECT_EQ(frame[2 * kW], 0);  // 0x88: bits 3 and 7 are ignored
  EXPECT_EQ(std::accumulate(frame.begin(), frame.end(), 0), 252 + 180 + 36 + 72);
}

TEST_F(AesSensorBase, BestOffsetFindsTheShiftOfAMovedFrame) {
  const std::vector<uint8_t> anchor = rowsFrom(0);
  uint32_t error = 99;
  // Identical frames match at shift 0 with zero error, and the error is written back.
  EXPECT_EQ(sensor_->bestOffset(anchor.data(), anchor.data(), &error), 0);
  EXPECT_EQ(error, 0u);
  const std::vector<uint8_t> moved = rowsFrom(3);
  // The moved frame's row 0 equals the anchor's row 3, so the best shift is 3 with zero error.
  EXPECT_EQ(sensor_->bestOffset(anchor.data(), moved.data(), &error), 3);
  EXPECT_EQ(error, 0u);
  // A uniform pair ties at every shift: the smallest wins.
  const std::vector<uint8_t> flat(kW * kRows, 40);
  EXPECT_EQ(sensor_->bestOffset(flat.data(), flat.data(), &error), 0);
}

TEST_F(AesSensorBase, StitchingOneOrNoFrames) {
  std::vector<uint8_t> packed(kW * kRows / 2, 0x11);
  std::vector<uint8_t> out(kW * kRows * 2);
  uint32_t total = 7;
  // One frame is unpacked as is: 8 rows and zero error. 0x11 gives 1*36 = 36.
  EXPECT_EQ(sensor_->stitchFrames(packed.data(), out.data(), 1, false, &total), kRows);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(out[0], 36);
  // Zero frames give no rows, and the total is still set to 0.
  EXPECT_EQ(sensor_->stitchFrames(packed.data(), out.data(), 0, false, &total), 0);
  EXPECT_EQ(total, 0u);
}

TEST_F(AesSensorBase, FlipsAndInversion) {
  const int rows = 5;
  std::vector<uint8_t> image(kW * rows);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> original = image;
  // Inversion is 255 - v, so pixel 1 (7) becomes 248, and a second inversion restores the image.
  sensor_->invertImage(image.data(), kW, rows);
  EXPECT_EQ(image[1], 255 - 7);
  sensor_->invertImage(image.data(), kW, rows);
  EXPECT_EQ(image, original);
  // With 5 rows, row 2 stays in place and row 4 moves to row 0.
  sensor_->flipVertical(image.data(), kW, rows);
  EXPECT_TRUE(
      std::equal(image.begin() + 2 * kW, image.begin() + 3 * kW, original.begin() + 2 * kW));
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + kW, original.begin() + 4 * kW));
  sensor_->mirrorHorizontal(image.data(), kW, rows);
  // The mirror reverses each row, so pixel 0 now holds the last pixel of the original row 4.
  EXPECT_EQ(image[0], original[4 * kW + kW - 1]);
}

}  // namespace
}  // namespace plugintest
