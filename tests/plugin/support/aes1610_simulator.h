// A simulated AES1610 reader for the fake libusb: it follows the register
// programs the driver writes and answers frame reads with packets cut from
// a synthetic fingerprint sliding past the sensor strip.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_libusb.h"

namespace plugintest {

// What the reader sees during one capture.
struct Swipe {
  bool finger = false;   // frames show the pattern (else blank frames)
  int fingerStrips = 0;  // strips whose packets report a finger; -1 endless
  bool downward = true;  // the pattern moves up (frame f shows rows f * shift)
  int shift = 2;         // rows the pattern moves per frame
  int frames = 104;      // frames the capture will read (sets the pattern height)
  uint32_t seed = 1;
};

class Aes1610Simulator : public fakeusb::DeviceModel {
 public:
  static constexpr int kWidth = 128;
  static constexpr int kRows = 8;
  static constexpr int kPacketBytes = 665;

  // Captures not queued see a blank, empty reader.
  void queue(const Swipe& swipe);
  void failInit(bool fail);
  // Frame reads of each capture so far.
  std::vector<int> framesPerCapture();
  int transfer(fakeusb::Kind kind, int endpoint, const uint8_t* out, uint8_t* in,
               int size) override;

  // The 3-bit value of the swipe's pattern at (x, y), y from the top.
  static int patternValue(const Swipe& swipe, int x, int y);
  // The image the driver should deliver for a swipe read with all its
  // frames: pattern rows 0..height-1 as 255 - 36 v, half-turned when the
  // pattern moved up past the strip (the forward order wins).
  static std::vector<uint8_t> expectedImage(const Swipe& swipe, int* height);

 private:
  void fillPacket(uint8_t* packet);

  std::mutex mutex_;
  std::deque<Swipe> queued_;
  Swipe current_;
  bool failInit_ = false;
  int strips_ = 0;
  int frame_ = 0;
  std::vector<int> framesPerCapture_;
};

// A swipe with the pattern on every frame, moving shift rows per frame.
Swipe fingerSwipe(int shift, bool downward = false);
// Packs frame f of a swipe (rows x width pixels of the pattern, two rows a
// byte with noise in bits 3 and 7) into out, width * rows / 2 bytes.
void packSwipeFrame(const Swipe& swipe, int f, int width, int rows, uint8_t* out);
// The image a swipe reader of this geometry should deliver for a swipe read
// with all its frames (see Aes1610Simulator::expectedImage).
std::vector<uint8_t> expectedSwipeImage(const Swipe& swipe, int width, int rows, int* height);
// Plugs a simulated AES1610 reader (08ff:1600) with this device number and
// returns its model; *key, when given, receives the fake's device key.
std::shared_ptr<Aes1610Simulator> plugAes1610(uint8_t deviceNumber, int* key = nullptr,
                                              const std::string& bus = "001");

}  // namespace plugintest
