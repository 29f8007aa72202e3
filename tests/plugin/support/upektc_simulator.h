// A simulated UpekTC reader for the fake libusb: it answers the command
// classes that expect a reply and hands out queued images for the image
// command (a blank image once the queue is empty).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

class UpekTcSimulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kWidth = 208;
  static constexpr int kHeight = 288;
  static constexpr int kImageBytes = kWidth * kHeight;

  // The next image read returns these bytes (a shorter vector: a short
  // transfer).
  void queueImage(std::vector<uint8_t> image);
  // The next image read fails with this error.
  void queueFailure(int error);
  // The write of this start-up step (1-based) fails; 0 for none.
  void failStep(int step);
  // Blocks written so far.
  int blocksWritten();
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

 private:
  struct Frame {
    std::vector<uint8_t> bytes;
    int error = 0;
  };
  enum class Pending { None, Reply, Image };

  std::mutex mutex_;
  std::deque<Frame> frames_;
  Pending pending_ = Pending::None;
  int failStep_ = 0;
  int blocks_ = 0;
};

// A 208 x 288 image of 11-pixel checker blocks (a finger to the detector);
// seed varies the grey levels so that images differ.
std::vector<uint8_t> upekTcFingerImage(int seed);
std::shared_ptr<UpekTcSimulator> plugUpekTc(uint8_t deviceNumber, int* key = nullptr);

}  // namespace plugintest
