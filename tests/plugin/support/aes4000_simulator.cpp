// The simulated AES4000 reader.
#include "support/aes4000_simulator.h"

#include <algorithm>
#include <cstring>

#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {

namespace {

// Six bands of 16 rows make the 96-pixel side. Each band holds 96 columns of 8 bytes (768 bytes)
// after a one-byte header, which gives the 769-byte stride. The bands end at byte 4614, and the
// rest of the 4697-byte packet is tail.
constexpr int kBands = 6;
constexpr int kBandStride = 769;
constexpr int kBandRows = 16;

// Reuses the AES1610 pattern through a Swipe whose only set field is the seed.
int pattern(uint32_t seed, int x, int y) {
  Swipe swipe;
  swipe.seed = seed;
  return Aes1610Simulator::patternValue(swipe, x, y);
}

}  // namespace

void Aes4000Simulator::queue(const Aes4000Reply& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.push_back(reply);
}

void Aes4000Simulator::setSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}

void Aes4000Simulator::holdReads(bool hold) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = hold;
  }
  // Notifies after the lock is released, so a silent read waiting in transfer can take it and see
  // held_ cleared.
  changed_.notify_all();
}

int Aes4000Simulator::reads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

bool Aes4000Simulator::waitForReads(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns false if count reads have not begun within kWaitLimit.
  return changed_.wait_for(lock, kWaitLimit, [&] { return reads_ >= count; });
}

std::vector<uint8_t> Aes4000Simulator::packet(const Aes4000Reply& reply) {
  std::vector<uint8_t> out(kPacketBytes, 0x55);  // headers and tail are not image
  for (int b = 0; b < kBands; ++b) {
    uint8_t* band = out.data() + b * kBandStride + 1;
    for (int x = 0; x < kSide; ++x) {
      for (int k = 0; k < kBandRows / 2; ++k) {
        const int y = kBandRows * b + 2 * k;
        // Bytes run column by column within a band: index x*8 + k holds row y in its low nibble
        // and row y + 1 in its high nibble, with bit 3 of each nibble set. For example, band 1, x
        // = 2, k = 3 covers rows 22 and 23 at byte 789 of the packet.
        band[x * (kBandRows / 2) + k] =
            reply.seed == 0 ? reply.fill
                            : static_cast<uint8_t>(pattern(reply.seed, x, y) |
                                                   (pattern(reply.seed, x, y + 1) << 4) | 0x88);
      }
    }
  }
  return out;
}

std::vector<uint8_t> Aes4000Simulator::expectedImage(uint32_t seed) {
  std::vector<uint8_t> image(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Half-turned and inverted.
      image[y * kSide + x] =
          static_cast<uint8_t>(255 - 36 * pattern(seed, kSide - 1 - x, kSide - 1 - y));
    }
  }
  return image;
}

int Aes4000Simulator::transfer(fakeusb::Kind kind, int endpoint, const uint8_t*, uint8_t* in,
                               int size) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (kind == fakeusb::Kind::BulkWrite && endpoint == 0x02) return size;
  if (kind != fakeusb::Kind::BulkRead || endpoint != 0x81) return fakeusb::kIoError;
  // The read is counted and waiters are woken before any outcome, so silent and timed-out reads
  // are counted too.
  ++reads_;
  changed_.notify_all();
  if (silent_) {
    // The fake's lock stays held during this wait.
    changed_.wait_for(lock, kWaitLimit, [&] { return !held_; });
    return fakeusb::kTimeout;
  }
  Aes4000Reply reply;
  if (!queued_.empty()) {
    Aes4000Reply& front = queued_.front();
    if (front.timeouts > 0) {
      // Time-outs are taken from the front reply in place; that reply is only consumed once its
      // time-outs reach 0.
      --front.timeouts;
      return fakeusb::kTimeout;
    }
    reply = front;
    queued_.pop_front();
  }
  const std::vector<uint8_t> bytes = packet(reply);
  // A short reply, or a short buffer, truncates the packet. An empty queue yields a full packet of
  // zero bands.
  const int n = std::min({size, reply.bytes, kPacketBytes});
  std::memcpy(in, bytes.data(), static_cast<size_t>(n));
  return n;
}

std::shared_ptr<Aes4000Simulator> plugAes4000(uint8_t deviceNumber, int* key, uint16_t product) {
  const int plugged = fakeusb::plug(fakeusb::bulkDevice(0x08ff, product, deviceNumber));
  auto sim = std::make_shared<Aes4000Simulator>();
  fakeusb::setModel(plugged, sim);
  if (key != nullptr) *key = plugged;
  return sim;
}

}  // namespace plugintest
