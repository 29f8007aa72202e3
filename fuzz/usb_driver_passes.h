// The reader drivers as the USB capture fuzz target runs them: which device
// each one is plugged as, and what one pass of its capture loop is. Every
// transfer happens on the calling thread, so a pass is deterministic.
#pragma once

#include <usb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "aes1610/sensor_aes1610.h"
#include "aes2501/sensor_aes2501.h"
#include "aes4000/sensor_aes4000.h"
#include "bioi/sensor_bioi.h"
#include "dpms/sensor_dpms.h"
#include "fake_libusb.h"
#include "support/reader_devices.h"
#include "hlv/sensor_hlv.h"
#include "upektc/sensor_upektc.h"
#include "upekts/sensor_upekts.h"
#include "uru2000/sensor_uru2000.h"

namespace usbfuzz {

// Images delivered in the current execution.
inline int deliveredImages = 0;

// The loops' reports: events must be finger down or up, and every image is
// read whole, so an image buffer smaller than the size reported shows up.
inline void checkFingerEvent(const char*, int event) {
  if (event != RD_FINGER_DOWN && event != RD_FINGER_UP) std::abort();
}

inline void readWholeImage(const char*, int width, int height, const unsigned char* pixels,
                           int resX, int resY) {
  if (width <= 0 || height <= 0 || pixels == nullptr || resX <= 0 || resY <= 0) std::abort();
  // One copy reads every pixel (checked by ASan as one range).
  const std::vector<unsigned char> copy(pixels,
                                        pixels + static_cast<size_t>(width) * size_t(height));
  volatile unsigned char sink = copy.back();
  (void)sink;
  ++deliveredImages;
}

class CapturePass {
 public:
  virtual ~CapturePass() = default;
  virtual void capture() = 0;
};

// Drivers on the common loop (AES readers, UpekTC): the reader's set-up,
// then one acquisition with finger detection.
template <class Driver>
class SetUpAndAcquirePass : public CapturePass, private Driver {
 public:
  template <class... Args>
  explicit SetUpAndAcquirePass(Args... args) : Driver(args...) {}
  void capture() override {
    if (Driver::setUpCapture() != 0) return;
    const typename Driver::Acquisition acquisition = Driver::acquire();
    if (acquisition.fingerPresent) {
      readWholeImage(nullptr, acquisition.width, acquisition.height, acquisition.pixels,
                     acquisition.resX, acquisition.resY);
    }
  }
};

// Drivers with a loop of their own (DPMS, URU2000, Hlv, UpekTS, BioI): the
// loop runs until it ends by itself, which it must once the reader answers
// nothing but -19. Capture is started for real (claim, the BioI set-up,
// running set), but the capture thread it starts returns at once; the
// driver's loop then runs here.
template <class Driver>
class OwnLoopPass : public CapturePass, private Driver {
 public:
  template <class... Args>
  explicit OwnLoopPass(Args... args) : Driver(args...) {}
  void capture() override {
    if (Driver::startCapture(&checkFingerEvent, &readWholeImage, 0) != RD_CAP_OK) return;
    Driver::run();
    Driver::stopCapture();
  }

 private:
  int run() override { return 0; }  // the capture thread's body
};

// One reader: how it is plugged and how its pass is made.
struct ReaderPass {
  const char* name;
  fakeusb::DeviceSpec (*device)();
  std::unique_ptr<CapturePass> (*make)(usb_dev_handle* handle);
};

// Hlv readers: one bulk pair whose packet size depends on the model.
inline fakeusb::DeviceSpec hlvDevice(uint16_t product, uint16_t packetBytes) {
  fakeusb::DeviceSpec spec = fakeusb::bulkDevice(0x1491, product, 1);
  spec.interfaces[0].altSettings[0].endpoints = {fakeusb::EndpointSpec{0x01, 2, packetBytes},
                                                 fakeusb::EndpointSpec{0x82, 2, packetBytes}};
  return spec;
}

// Chosen by the input's first byte (modulo the count); the first three keep
// the places they had when only the AES readers were fuzzed.
inline const ReaderPass kReaderPasses[] = {
    {"AES1610", [] { return fakeusb::bulkDevice(0x08ff, 0x1600, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<SetUpAndAcquirePass<RdSensorAES1610>>(h, "Au16101", "1");
     }},
    {"AES2501", [] { return fakeusb::bulkDevice(0x08ff, 0x2580, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<SetUpAndAcquirePass<RdSensorAES2501>>(h, "Au25011", "1");
     }},
    {"AES4000", [] { return fakeusb::bulkDevice(0x08ff, 0x5500, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<SetUpAndAcquirePass<RdSensorAES4000>>(h, "Au40001", "1");
     }},
    {"DPMS model 1", [] { return readerdevices::dpmsDevice(0x05ba, 0x0007, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorDPMS>>(h, "DPMS0001", "0001", 1);
     }},
    {"DPMS model 3", [] { return readerdevices::dpmsDevice(0x045e, 0x00bb, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorDPMS>>(h, "DPMS0003", "0003", 3);
     }},
    {"URU2000", [] { return readerdevices::dpmsDevice(0x05ba, 0x0002, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorURU2000>>(h, "DPMS0000", "0000", 0);
     }},
    {"Hlv model 0", [] { return hlvDevice(0x0020, 64); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorHlv>>(h, "Hlvn0001", "1", 0);
     }},
    {"Hlv model 1", [] { return hlvDevice(0x0088, 512); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorHlv>>(h, "Hlvn0001", "1", 1);
     }},
    {"UpekTC", [] { return fakeusb::bulkDevice(0x0483, 0x2015, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<SetUpAndAcquirePass<RdSensorUpekTC>>(h, "UpTC001", "1");
     }},
    {"UpekTS", [] { return fakeusb::bulkDevice(0x0483, 0x2016, 1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorUpekTS>>(h, "UpTS001", "1");
     }},
    {"BioI", [] { return readerdevices::bioiDevice(1); },
     [](usb_dev_handle* h) -> std::unique_ptr<CapturePass> {
       return std::make_unique<OwnLoopPass<RdSensorBioI>>(h, "BIOI001", nullptr);
     }},
};

constexpr size_t kReaderPassCount = sizeof kReaderPasses / sizeof kReaderPasses[0];

}  // namespace usbfuzz
