// The simulated BioI reader.
#include "support/bioi_simulator.h"

#include <cstring>

#include "support/driver_helpers.h"
#include "support/reader_devices.h"

namespace plugintest {

void BioISimulator::queueReply(std::vector<uint8_t> reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An error of 0 marks a data answer; transfer returns a nonzero error in place of bytes.
  replies_.push_back(Answer{std::move(reply), 0});
}

void BioISimulator::queueReplyError(int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.push_back(Answer{{}, error});
}

void BioISimulator::queueFrame(std::vector<uint8_t> frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.push_back(Answer{std::move(frame), 0});
}

void BioISimulator::queueFrameError(int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.push_back(Answer{{}, error});
}

int BioISimulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t* /*out*/, uint8_t* in,
                            int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Command writes are always accepted whole.
  if (kind == fakeusb::Kind::BulkWrite && endpoint == kCommandEndpoint) return size;
  if (kind != fakeusb::Kind::BulkRead) return fakeusb::kIoError;
  std::deque<Answer>* queue = nullptr;
  Answer answer;
  if (endpoint == kReplyEndpoint) {
    queue = &replies_;
    // These defaults stand when the queue is empty: a fixed 3-byte reply, or a blank frame.
    answer.bytes = {0xA1, 0xB2, 0xC3};
  } else if (endpoint == kFrameEndpoint) {
    queue = &frames_;
    answer.bytes = bioiBlankFrame();
  } else {
    return fakeusb::kIoError;
  }
  if (!queue->empty()) {
    answer = std::move(queue->front());
    queue->pop_front();
  }
  if (answer.error != 0) return answer.error;
  // The copy takes the smaller of the answer and the buffer, so an empty answer reads 0 bytes.
  const int n =
      static_cast<int>(answer.bytes.size()) < size ? static_cast<int>(answer.bytes.size()) : size;
  if (n > 0) std::memcpy(in, answer.bytes.data(), static_cast<size_t>(n));
  return n;
}

namespace {

template <typename Fn>
std::vector<uint8_t> frameOf(Fn value) {
  std::vector<uint8_t> frame(BioISimulator::kFrameBytes);
  for (int y = 0; y < BioISimulator::kHeight; ++y) {
    for (int x = 0; x < BioISimulator::kWidth; ++x) {
      frame[y * BioISimulator::kWidth + x] = static_cast<uint8_t>(value(x, y));
    }
  }
  return frame;
}

}  // namespace

std::vector<uint8_t> bioiBlankFrame() {
  return std::vector<uint8_t>(BioISimulator::kFrameBytes, 128);
}

// Two-pixel bright lines across a grey frame: every sampled line meets a
// handful of jumps.
std::vector<uint8_t> bioiFaintFrame() {
  // The bright lines are columns 220 and 221 and rows 180 and 181.
  return frameOf([](int x, int y) { return (x / 2 == 110 || y / 2 == 90) ? 255 : 128; });
}

// Four quadrants: each sampled line crosses one edge (about a dozen jumps).
std::vector<uint8_t> bioiLightFrame() {
  // A pixel is bright where exactly one of x >= 220 and y >= 180 holds.
  return frameOf([](int x, int y) { return ((x >= 220) != (y >= 180)) ? 255 : 0; });
}

// 11-pixel checker blocks: every compared position is a jump.
std::vector<uint8_t> bioiFirmFrame(int seed) {
  return frameOf([seed](int x, int y) {
    // Dark cells take values 0 to 39 and bright cells 200 to 249. The seed shifts the values
    // without moving the cells.
    return ((x / 11 + y / 11) % 2 != 0) ? (seed + x) % 40 : 200 + (seed + y) % 50;
  });
}

std::shared_ptr<BioISimulator> plugBioI(uint8_t deviceNumber, int* key) {
  return plugWithModel<BioISimulator>(readerdevices::bioiDevice(deviceNumber), key);
}

}  // namespace plugintest
