// The simulated DPMS reader.
#include "support/dpms_simulator.h"
#include "support/reader_devices.h"

#include <cstring>

namespace plugintest {

namespace {
// Control request 4 addresses a block selected by the value field: the capture register 0x4E or
// the challenge block 0x2010.
constexpr int kRequestBlock = 4;
constexpr int kCaptureRegister = 0x4E;
constexpr int kChallengeBlock = 0x2010;
// The pixels follow a 64-byte header: 64 + 384 * 289 = 111040 = kFrameBytes.
constexpr int kHeaderBytes = 64;
}  // namespace

void DpmsSimulator::queuePackets(const std::vector<Packet>& packets) {
  std::lock_guard<std::mutex> lock(mutex_);
  packets_.insert(packets_.end(), packets.begin(), packets.end());
}

void DpmsSimulator::queueFrame(const Frame& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.push_back(frame);
}

void DpmsSimulator::failCaptureWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  failCapture_ = true;
}

std::vector<uint8_t> DpmsSimulator::challenge() const {
  std::vector<uint8_t> bytes(16);
  // The bytes wrap modulo 256; for example, byte 15 is 0xA0 + 105 = 265, which is stored as 9.
  for (int i = 0; i < 16; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + 7 * i);
  return bytes;
}

std::vector<uint8_t> DpmsSimulator::fingerPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      pixels[static_cast<size_t>(y) * kFrameWidth + x] =
          static_cast<uint8_t>(((x + 2 * y) / 5) % 2 == 0 ? 30 + (x % 7) : 210 - (y % 5));
    }
  }
  return pixels;
}

int DpmsSimulator::frameReads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frameReads_;
}

std::vector<double> DpmsSimulator::cycleGaps() {
  std::lock_guard<std::mutex> lock(mutex_);
  return gaps_;
}

bool DpmsSimulator::touchScriptDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  return packets_.empty();
}

int DpmsSimulator::transfer(fakeusb::Kind kind, int, const uint8_t*, uint8_t* in, int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind == fakeusb::Kind::InterruptRead) {
    if (packets_.empty()) return fakeusb::kTimeout;
    const Packet packet = packets_.front();
    packets_.pop_front();
    std::memset(in, 0, static_cast<size_t>(size));
    switch (packet) {
      // Each packet kind except Empty, Quiet and Error returns a full buffer of size bytes, zeroed
      // apart from these bytes.
      case Packet::Touch: in[0] = 1; in[1] = 1; return size;
      case Packet::Other: in[0] = 2; return size;
      case Packet::Empty: return 0;
      case Packet::Quiet: return fakeusb::kTimeout;
      case Packet::Error: return fakeusb::kIoError;
    }
  }
  if (kind == fakeusb::Kind::BulkRead) {
    // Every bulk read is counted and timed, including those that return an error.
    ++frameReads_;
    frameTimes_.push_back(Clock::now());
    // With no queued frame, the default is a full-size finger frame.
    Frame frame;
    if (!frames_.empty()) {
      frame = frames_.front();
      frames_.pop_front();
    }
    if (frame.result < 0) return frame.result;
    std::vector<uint8_t> bytes(kFrameBytes, 0);
    if (frame.finger) {
      const std::vector<uint8_t> pixels = fingerPixels();
      std::memcpy(bytes.data() + kHeaderBytes, pixels.data(), pixels.size());
    } else {
      // A frame without a finger is uniform grey 128 after the zero header.
      std::memset(bytes.data() + kHeaderBytes, 128, kFrameBytes - kHeaderBytes);
    }
    // A positive result below size sends a short frame.
    const int n = frame.result < size ? frame.result : size;
    std::memcpy(in, bytes.data(), static_cast<size_t>(n));
    return n;
  }
  return fakeusb::kProtocolError;
}

int DpmsSimulator::control(int requestType, int request, int value, const uint8_t* out,
                           uint8_t* in, int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bit 0x80 marks an IN request; every IN request returns size zeroed bytes, with the challenge
  // copied in only for the challenge block.
  if ((requestType & 0x80) != 0) {
    std::memset(in, 0, static_cast<size_t>(size));
    if (request == kRequestBlock && value == kChallengeBlock) {
      const std::vector<uint8_t> c = challenge();
      std::memcpy(in, c.data(), size < 16 ? static_cast<size_t>(size) : 16);
    }
    return size;
  }
  if (request == kRequestBlock && value == kCaptureRegister) {
    if (failCapture_) return fakeusb::kIoError;
    // The i-th 0x12 write is paired with the i-th frame read. For example, after three frame reads
    // and one recorded gap, the next write measures from frameTimes_[1]. A write with no unmatched
    // frame read records nothing.
    if (size == 1 && out[0] == 0x12 && gaps_.size() < frameTimes_.size()) {
      gaps_.push_back(std::chrono::duration<double, std::milli>(
                          Clock::now() - frameTimes_[gaps_.size()]).count());
    }
  }
  return size;
}

std::shared_ptr<DpmsSimulator> plugDpms(uint16_t vendor, uint16_t product, const std::string& serial,
                                        uint8_t deviceNumber, int* key) {
  fakeusb::DeviceSpec spec = readerdevices::dpmsDevice(vendor, product, deviceNumber);
  // The spec's serial is replaced with the caller's serial before plugging.
  spec.serial = serial;
  const int k = fakeusb::plug(spec);
  auto sim = std::make_shared<DpmsSimulator>();
  fakeusb::setModel(k, sim);
  if (key != nullptr) *key = k;
  return sim;
}

}  // namespace plugintest
