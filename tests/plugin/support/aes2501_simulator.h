// A simulated AES2501 reader for the fake libusb: it answers the calibration
// with register dumps (optionally asking for repeats) and frame requests with
// packets cut from a synthetic fingerprint sliding past the 192-pixel strip,
// each with a histogram that empties once the finger has passed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_libusb.h"
#include "support/aes1610_simulator.h"

namespace plugintest {

// What the reader sees during one AES2501 capture: the swipe's frames (when
// swipe.finger) carry ridges in their histogram, the next one is empty;
// swipe.fingerStrips < 0 keeps the histogram busy for ever.
struct Aes2501Capture {
  Swipe swipe;
  int wrongMarkerOffset = -1;  // packet byte spoiled in every packet (-1: none)
};

class Aes2501Simulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kWidth = 192;
  static constexpr int kRows = 16;
  static constexpr int kPacketBytes = 1705;
  static constexpr int kFirstBinRegister = 0x3a;  // low 4 bits: bins from 10 count

  // Captures not queued see an empty reader: the first frame ends them.
  void queue(const Aes2501Capture& capture);
  // The next count register dumps ask for another calibration round
  // (byte 95 'k'); -1 for every dump.
  void setPendingDumps(int count);
  void failCalibration(bool fail);
  // Frame packets read by each capture so far.
  std::vector<int> packetsPerCapture();
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

 private:
  void fillPacket(uint8_t* packet);

  std::mutex mutex_;
  std::deque<Aes2501Capture> queued_;
  Aes2501Capture current_;
  int pendingDumps_ = 0;
  bool failCalibration_ = false;
  int frame_ = 0;
  std::vector<int> packetsPerCapture_;
};

// Plugs a simulated AES2501 reader (08ff:2580) and returns its model.
std::shared_ptr<Aes2501Simulator> plugAes2501(uint8_t deviceNumber, int* key = nullptr);

}  // namespace plugintest
