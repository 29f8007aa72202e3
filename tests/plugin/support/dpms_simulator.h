// A simulated DPMS reader for the fake libusb: it answers the start-up
// reads (with a fixed challenge), plays a script of touch packets on its
// interrupt endpoint (time-outs once the script is done) and sends a
// 384 x 289 frame, with or without a finger, for every frame read.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

class DpmsSimulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kFrameBytes = 111040;
  static constexpr int kFrameWidth = 384;
  static constexpr int kFrameHeight = 289;

  enum class Packet { Touch, Other, Empty, Quiet, Error };
  struct Frame {
    bool finger = true;
    int result = kFrameBytes;  // bytes sent, or a negative error
  };

  void queuePackets(const std::vector<Packet>& packets);
  void queueFrame(const Frame& frame);
  // Block writes to the capture register fail from now on.
  void failCaptureWrites();

  std::vector<uint8_t> challenge() const;
  // The pixels (after the header) of a frame with a finger.
  static std::vector<uint8_t> fingerPixels();
  int frameReads();
  // Milliseconds from each frame read to the capture register's next
  // 0x12 write.
  std::vector<double> cycleGaps();
  bool touchScriptDone();

  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;
  int control(int requestType, int request, int value, const uint8_t* out, uint8_t* in,
              int size) override;

 private:
  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::deque<Packet> packets_;
  std::deque<Frame> frames_;
  bool failCapture_ = false;
  int frameReads_ = 0;
  std::vector<Clock::time_point> frameTimes_;
  std::vector<double> gaps_;
};

// Plugs a simulated DPMS reader of this vendor:product; model 3 readers get
// their interface at index 2.
std::shared_ptr<DpmsSimulator> plugDpms(uint16_t vendor, uint16_t product, const std::string& serial,
                                        uint8_t deviceNumber, int* key = nullptr);

}  // namespace plugintest
