// The simulated UpekTC reader.
#include "support/upektc_simulator.h"

#include <cstring>

#include "support/driver_helpers.h"

namespace plugintest {

void UpekTcSimulator::queueImage(std::vector<uint8_t> image) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An error of 0 marks a frame that holds bytes; transfer copies only as many bytes as the vector
  // has, so a shorter vector gives a short read.
  frames_.push_back(Frame{std::move(image), 0});
}

void UpekTcSimulator::queueFailure(int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.push_back(Frame{{}, error});
}

void UpekTcSimulator::failStep(int step) {
  std::lock_guard<std::mutex> lock(mutex_);
  // blocks_ starts at 0 and is raised before the compare, so a step of 0 never matches and no
  // write fails.
  failStep_ = step;
}

int UpekTcSimulator::blocksWritten() {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_;
}

int UpekTcSimulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
                              int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only 64-byte writes to endpoint 3 count as blocks. The failing block is still counted and
  // leaves pending_ as it was.
  if (kind == fakeusb::Kind::BulkWrite && endpoint == 3 && size == 64) {
    if (++blocks_ == failStep_) return fakeusb::kIoError;
    // The first byte picks what the next read returns: 0x0E gives an image, any other byte with
    // bit 7 set gives a 64-byte reply, and the rest give nothing.
    pending_ =
        out[0] == 0x0E ? Pending::Image : ((out[0] & 0x80) != 0 ? Pending::Reply : Pending::None);
    return size;
  }
  if (kind == fakeusb::Kind::BulkRead && endpoint == 0x82) {
    // Each read uses up the pending answer even when its size does not fit, so a retry after a
    // wrong-sized read times out.
    const Pending pending = pending_;
    pending_ = Pending::None;
    if (pending == Pending::Reply && size == 64) {
      std::memset(in, 0x5A, 64);
      return 64;
    }
    if (pending == Pending::Image && size == kImageBytes) {
      // With the queue empty, the image is all 200s, the same grey as the blank images the tests
      // queue.
      Frame frame{std::vector<uint8_t>(kImageBytes, 200), 0};
      if (!frames_.empty()) {
        frame = std::move(frames_.front());
        frames_.pop_front();
      }
      if (frame.error != 0) return frame.error;
      std::memcpy(in, frame.bytes.data(), frame.bytes.size());
      return static_cast<int>(frame.bytes.size());
    }
    return fakeusb::kTimeout;
  }
  return fakeusb::kIoError;
}

std::vector<uint8_t> upekTcFingerImage(int seed) {
  std::vector<uint8_t> image(UpekTcSimulator::kImageBytes);
  for (int y = 0; y < UpekTcSimulator::kHeight; ++y) {
    for (int x = 0; x < UpekTcSimulator::kWidth; ++x) {
      // Pixels switch between dark values 0 to 39 and light ones 200 to 249 in 11-pixel squares.
      // For x 11, y 0 the pixel is dark: (seed + 11) % 40.
      const bool dark = ((x / 11) + (y / 11)) % 2 != 0;
      image[y * UpekTcSimulator::kWidth + x] =
          static_cast<uint8_t>(dark ? (seed + x + y) % 40 : 200 + (seed + x * y) % 50);
    }
  }
  return image;
}

std::shared_ptr<UpekTcSimulator> plugUpekTc(uint8_t deviceNumber, int* key) {
  return plugWithModel<UpekTcSimulator>(fakeusb::bulkDevice(0x0483, 0x2015, deviceNumber), key);
}

}  // namespace plugintest
