// A simulated AES4000 reader for the fake libusb: it accepts the register
// program and answers each image read from a queue of replies (time-outs,
// then a packet of six bands), or with a blank image when nothing is queued.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

// One image read as the reader answers it.
struct Aes4000Reply {
  int timeouts = 0;     // reads that time out first
  int bytes = 4697;     // bytes delivered (fewer: a short packet)
  uint32_t seed = 0;    // 0: every band byte is fill; else a random pattern
  uint8_t fill = 0x00;  // band bytes when seed is 0
};

class Aes4000Simulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kSide = 96;
  static constexpr int kPacketBytes = 4697;

  void queue(const Aes4000Reply& reply);
  // Every read times out.
  void setSilent(bool silent);
  // While held, a silent read waits until the hold ends (as a real reader
  // keeps the read until its time-out; the fake's lock is held meanwhile).
  void holdReads(bool hold);
  // Reads begun so far.
  int reads();
  // Waits until count reads have begun; returns whether they have.
  bool waitForReads(int count);
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

  // The packet of a reply, its full 4697 bytes.
  static std::vector<uint8_t> packet(const Aes4000Reply& reply);
  // The 96 x 96 image the driver should deliver for a patterned reply.
  static std::vector<uint8_t> expectedImage(uint32_t seed);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Aes4000Reply> queued_;
  bool silent_ = false;
  bool held_ = false;
  int reads_ = 0;
};

// Plugs a simulated AES4000 reader (08ff:product) and returns its model.
std::shared_ptr<Aes4000Simulator> plugAes4000(uint8_t deviceNumber, int* key = nullptr,
                                              uint16_t product = 0x5500);

}  // namespace plugintest
