// A simulated BioI reader for the fake libusb: queued 3-byte replies on the
// reply endpoint and queued frames on the frame endpoint (a blank frame once
// the queue is empty), with test frames of known detector strength.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_libusb.h"
#include "support/reader_devices.h"

namespace plugintest {

class BioISimulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kCommandEndpoint = readerdevices::kBioICommandEndpoint;
  static constexpr int kReplyEndpoint = readerdevices::kBioIReplyEndpoint;
  static constexpr int kFrameEndpoint = readerdevices::kBioIFrameEndpoint;
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 360;
  static constexpr int kFrameBytes = kWidth * kHeight;

  // The next reply read returns these bytes (empty: a read of no bytes).
  void queueReply(std::vector<uint8_t> reply);
  void queueReplyError(int error);
  // The next frame read returns these bytes (shorter: a short frame).
  void queueFrame(std::vector<uint8_t> frame);
  void queueFrameError(int error);
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

 private:
  struct Answer {
    std::vector<uint8_t> bytes;
    int error = 0;
  };
  std::mutex mutex_;
  std::deque<Answer> replies_;
  std::deque<Answer> frames_;
};

// Frames by what the presence detector makes of them.
std::vector<uint8_t> bioiBlankFrame();         // no finger at any factor
std::vector<uint8_t> bioiFaintFrame();         // a finger at factor 2 only
std::vector<uint8_t> bioiLightFrame();         // a finger at factors 2 and 5, not 10
std::vector<uint8_t> bioiFirmFrame(int seed);  // a finger at every factor

std::shared_ptr<BioISimulator> plugBioI(uint8_t deviceNumber, int* key = nullptr);

}  // namespace plugintest
