// The simulated AES2501 reader.
#include "support/aes2501_simulator.h"

#include <cstring>

namespace plugintest {

namespace {

// Offset of the histogram marker byte 0xde; the 16-bit bins follow it at two bytes each, as setBin
// writes them.
constexpr int kHistogram = 1537;
constexpr int kDump = 1579;
constexpr int kFirstBin = 1626;
// The switch in transfer picks its reply by read size alone: 126 bytes is a register dump, 20 a
// calibration reply, 159 a capture reply, and kPacketBytes a frame packet.
constexpr int kDumpBytes = 126;
constexpr int kCalibrationReply = 20;
constexpr int kCaptureReply = 159;

// Stores value little-endian in histogram bin `bin`. For example, bin 15 with 0x0200 puts 0x00 at
// byte 1568 and 0x02 at byte 1569.
void setBin(uint8_t* packet, int bin, int value) {
  packet[kHistogram + 1 + 2 * bin] = static_cast<uint8_t>(value & 0xff);
  packet[kHistogram + 2 + 2 * bin] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void Aes2501Simulator::queue(const Aes2501Capture& capture) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(capture);
}

void Aes2501Simulator::setPendingDumps(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  pendingDumps_ = count;
}

void Aes2501Simulator::failCalibration(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failCalibration_ = fail;
}

std::vector<int> Aes2501Simulator::packetsPerCapture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return packetsPerCapture_;
}

// Builds one frame packet for the capture that transfer started last. Pixel data begins after a
// one-byte header, at packet + 1.
void Aes2501Simulator::fillPacket(uint8_t* packet) {
  std::memset(packet, 0, kPacketBytes);
  const Swipe& s = current_.swipe;
  // With fingerStrips < 0 the histogram stays busy past the last frame, so the frame index passed
  // below is clamped to frames - 1. With frames = 3 and a finger, packets 0 to 2 carry ridges and
  // packet 3 has an empty bin 15.
  const bool ridges = s.fingerStrips < 0 || (s.finger && frame_ < s.frames);
  if (ridges && s.finger) {
    packSwipeFrame(s, frame_ < s.frames ? frame_ : s.frames - 1, kWidth, kRows, packet + 1);
  }
  packet[kHistogram] = 0xde;
  packet[kDump] = 0x80;
  packet[kFirstBin] = kFirstBinRegister;
  // Bins below the first counted one are never empty; they must be ignored.
  for (int bin = 0; bin < (kFirstBinRegister & 0x0f); ++bin) setBin(packet, bin, 0x0101);
  if (ridges) setBin(packet, 15, 0x0200);
  // Flipping the low bit of one chosen byte spoils a marker or pixel in every packet of this
  // capture.
  if (current_.wrongMarkerOffset >= 0) packet[current_.wrongMarkerOffset] ^= 0x01;
  ++frame_;
  // Needs a capture start write first; transfer refuses frame reads until packetsPerCapture_ has
  // an entry.
  ++packetsPerCapture_.back();
}

int Aes2501Simulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
                               int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind == fakeusb::Kind::BulkWrite && endpoint == 0x02) {
    // The capture start program's second write begins 82:40 83:00.
    if (size >= 4 && out[0] == 0x82 && out[1] == 0x40 && out[2] == 0x83 && out[3] == 0x00) {
      // With nothing queued the capture stays default-constructed.
      current_ = Aes2501Capture();
      if (!queued_.empty()) {
        current_ = queued_.front();
        queued_.pop_front();
      }
      frame_ = 0;
      packetsPerCapture_.push_back(0);
    }
    return size;
  }
  // Only bulk reads from 0x81 are answered past this point; any other transfer fails.
  if (kind != fakeusb::Kind::BulkRead || endpoint != 0x81) return fakeusb::kIoError;
  std::memset(in, 0, static_cast<size_t>(size));
  switch (size) {
    case kCalibrationReply:
      return failCalibration_ ? fakeusb::kIoError : size;
    case kDumpBytes:
      in[0] = 0x80;
      // A count of -1 never reaches 0, so every dump asks again. With a count of 2, the first two
      // dumps carry 'k' and the third does not.
      if (pendingDumps_ != 0) {
        in[95] = 'k';
        if (pendingDumps_ > 0) --pendingDumps_;
      }
      return size;
    case kCaptureReply:
      return size;
    case kPacketBytes:
      if (packetsPerCapture_.empty()) return fakeusb::kIoError;
      fillPacket(in);
      return size;
    default:
      return fakeusb::kIoError;
  }
}

std::shared_ptr<Aes2501Simulator> plugAes2501(uint8_t deviceNumber, int* key) {
  const int plugged = fakeusb::plug(fakeusb::bulkDevice(0x08ff, 0x2580, deviceNumber));
  auto sim = std::make_shared<Aes2501Simulator>();
  fakeusb::setModel(plugged, sim);
  if (key != nullptr) *key = plugged;
  return sim;
}

}  // namespace plugintest
