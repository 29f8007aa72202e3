// The simulated AES1610 reader.
#include "support/aes1610_simulator.h"

#include <cstring>

namespace plugintest {

namespace {

// True when the last two bytes written are reg then value; writes shorter than two bytes never
// match.
bool endsWithPair(const uint8_t* out, int size, uint8_t reg, uint8_t value) {
  return size >= 2 && out[size - 2] == reg && out[size - 1] == value;
}

}  // namespace

// mutex_ guards all simulator state, because transfer runs on the driver's thread while the test
// calls these methods.
void Aes1610Simulator::queue(const Swipe& swipe) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(swipe);
}

void Aes1610Simulator::failInit(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failInit_ = fail;
}

// Returns a copy made under the lock.
std::vector<int> Aes1610Simulator::framesPerCapture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return framesPerCapture_;
}

// Mixes seed, x and y by multiplying and shifting, then keeps the low three bits, so values range
// from 0 to 7 and the same inputs always give the same value.
int Aes1610Simulator::patternValue(const Swipe& swipe, int x, int y) {
  uint32_t h = swipe.seed * 2654435761u ^ static_cast<uint32_t>(x) * 40503u ^
               static_cast<uint32_t>(y) * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<int>(h & 7u);
}

// Uses this reader's geometry: 128 columns and 8 rows per frame.
std::vector<uint8_t> Aes1610Simulator::expectedImage(const Swipe& swipe, int* height) {
  return expectedSwipeImage(swipe, kWidth, kRows, height);
}

// Called with mutex_ held. The packet is zeroed, and a finger swipe packs 128 * 8 / 2 = 512 frame
// bytes starting at byte 1. Reads past the last frame repeat it. The flag byte moves over 515 to
// 529 as frame_ % 15. It is set for every strip when fingerStrips is -1, up to that strip count
// otherwise, and never when it is 0.
void Aes1610Simulator::fillPacket(uint8_t* packet) {
  std::memset(packet, 0, kPacketBytes);
  const Swipe& s = current_;
  if (s.finger) {
    packSwipeFrame(s, frame_ < s.frames ? frame_ : s.frames - 1, kWidth, kRows, packet + 1);
  }
  const bool fingerSeen = s.fingerStrips < 0 || strips_ <= s.fingerStrips;
  if (fingerSeen && s.fingerStrips != 0) packet[515 + (frame_ % 15)] = 1;
  ++frame_;
  if (!framesPerCapture_.empty()) ++framesPerCapture_.back();
}

// Every write to endpoint 2 is accepted whole, except a 2-byte write starting 0x82 while failInit
// is set. A write ending 0x81 0x01 begins a capture: it takes the next queued swipe or a blank
// default, resets the counters and opens a new frame count. A 10-byte write starting 0xbe and
// ending 0xff 0x00 counts a strip. Reads from 0x81 need room for 665 bytes; anything else fails.
int Aes1610Simulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
                               int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind == fakeusb::Kind::BulkWrite && endpoint == 0x02) {
    if (size == 2 && out[0] == 0x82 && failInit_) return fakeusb::kIoError;
    if (endsWithPair(out, size, 0x81, 0x01)) {  // end of the start program
      current_ = Swipe();
      if (!queued_.empty()) {
        current_ = queued_.front();
        queued_.pop_front();
      }
      strips_ = 0;
      frame_ = 0;
      framesPerCapture_.push_back(0);
    } else if (size == 10 && out[0] == 0xbe && endsWithPair(out, size, 0xff, 0x00)) {
      ++strips_;
    }
    return size;
  }
  if (kind == fakeusb::Kind::BulkRead && endpoint == 0x81) {
    if (size < kPacketBytes) return fakeusb::kIoError;
    fillPacket(in);
    return kPacketBytes;
  }
  return fakeusb::kIoError;
}

// Top row of frame f: shift 3, 104 frames moving up gives 309 for frame 0 and 0 for the last
// frame. Bytes run column by column, rows / 2 per column; the upper row goes in the low nibble and
// the lower row in the high nibble.
void packSwipeFrame(const Swipe& swipe, int f, int width, int rows, uint8_t* out) {
  const int top = swipe.downward ? f * swipe.shift : (swipe.frames - 1 - f) * swipe.shift;
  for (int x = 0; x < width; ++x) {
    for (int k = 0; k < rows / 2; ++k) {
      const int upper = Aes1610Simulator::patternValue(swipe, x, top + 2 * k);
      const int lower = Aes1610Simulator::patternValue(swipe, x, top + 2 * k + 1);
      // Bits 3 and 7 carry noise the driver must ignore.
      out[x * (rows / 2) + k] = static_cast<uint8_t>(upper | (lower << 4) | 0x88);
    }
  }
}

// Height is rows + (frames - 1) * shift: 8 + 103 * 2 = 214 with the defaults. Pixels are 255 -
// 36v, so from 255 down to 3, and a downward swipe mirrors both axes.
std::vector<uint8_t> expectedSwipeImage(const Swipe& swipe, int width, int rows, int* height) {
  const int h = rows + (swipe.frames - 1) * swipe.shift;
  *height = h;
  std::vector<uint8_t> image(static_cast<size_t>(width) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = swipe.downward ? width - 1 - x : x;
      const int sy = swipe.downward ? h - 1 - y : y;
      image[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(255 - 36 * Aes1610Simulator::patternValue(swipe, sx, sy));
    }
  }
  return image;
}

// fingerStrips stays 0, so the packets' flag bytes stay zero; frames and seed keep their defaults.
Swipe fingerSwipe(int shift, bool downward) {
  Swipe swipe;
  swipe.finger = true;
  swipe.shift = shift;
  swipe.downward = downward;
  return swipe;
}

// Plugs a bulk device 08ff:1600 on the given bus and attaches the simulator as its model; the key
// is written out only when a pointer is given.
std::shared_ptr<Aes1610Simulator> plugAes1610(uint8_t deviceNumber, int* key,
                                              const std::string& bus) {
  const int plugged = fakeusb::plug(fakeusb::bulkDevice(0x08ff, 0x1600, deviceNumber, bus));
  auto sim = std::make_shared<Aes1610Simulator>();
  fakeusb::setModel(plugged, sim);
  if (key != nullptr) *key = plugged;
  return sim;
}

}  // namespace plugintest
