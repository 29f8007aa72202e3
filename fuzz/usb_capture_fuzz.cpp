// Fuzz target: one pass of an AES reader driver's capture loop (set-up,
// image, finger detection; AES1610, AES2501 or AES4000, chosen by the first
// byte) through the fake libusb, every transfer answered from the input. Each transfer takes one control byte: 0 a
// timeout (-110), 1 the device gone (-19), 2 an I/O error (-5), 3 a short
// reply of the next byte's length, anything else a full reply; reply bytes
// come from the input, then 0xFF. When the input is used up every transfer
// fails with -19, so every capture loop ends.
#include <usb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "aes1610/sensor_aes1610.h"
#include "aes2501/sensor_aes2501.h"
#include "aes4000/sensor_aes4000.h"
#include "fake_libusb.h"
#include "fuzz_limits.h"
#include "usb_mutex.h"

namespace {

class ScriptedReplies : public fakeusb::DeviceModel {
 public:
  ScriptedReplies(const uint8_t* data, size_t size) : data_(data), end_(data + size) {}

  int transfer(fakeusb::Kind kind, int, const uint8_t*, uint8_t* in, int size) override {
    if (data_ == end_) return fakeusb::kNoDevice;
    const uint8_t control = *data_++;
    switch (control) {
      case 0: return fakeusb::kTimeout;
      case 1: return fakeusb::kNoDevice;
      case 2: return fakeusb::kIoError;
      default: break;
    }
    int count = size;
    if (control == 3) count = std::min(size, data_ == end_ ? 0 : int(*data_++));
    if (kind == fakeusb::Kind::BulkWrite || kind == fakeusb::Kind::InterruptWrite || in == nullptr) {
      return count;
    }
    const int available = static_cast<int>(std::min<size_t>(size_t(count), size_t(end_ - data_)));
    std::memcpy(in, data_, size_t(available));
    std::memset(in + available, 0xFF, size_t(count - available));
    data_ += available;
    return count;
  }

 private:
  const uint8_t* data_;
  const uint8_t* end_;
};

usb_dev_handle* openFirstDevice() {
  usbInitOnce();
  std::lock_guard<UsbMutex> lock(usbMutex);
  usb_find_busses();
  usb_find_devices();
  for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
    if (bus->devices != nullptr) return usb_open(bus->devices);
  }
  return nullptr;
}

// One pass of the capture thread's loop: the reader's set-up, then one
// acquisition (image and finger detection).
class CapturePass {
 public:
  virtual ~CapturePass() = default;
  virtual void capture() = 0;
};

template <class Driver>
class DriverPass : public CapturePass, private Driver {
 public:
  DriverPass(usb_dev_handle* handle, const char* id) : Driver(handle, id, "1") {}
  void capture() override {
    if (Driver::setUpCapture() == 0) Driver::acquire();
  }
};

std::unique_ptr<CapturePass> makeDriver(uint8_t choice, usb_dev_handle* handle) {
  switch (choice % 3) {
    case 0: return std::make_unique<DriverPass<RdSensorAES1610>>(handle, "Au16101");
    case 1: return std::make_unique<DriverPass<RdSensorAES2501>>(handle, "Au25011");
    default: return std::make_unique<DriverPass<RdSensorAES4000>>(handle, "Au40001");
  }
}

constexpr uint16_t kProducts[] = {0x1600, 0x2580, 0x5500};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > ridgel::fuzz::kMaxInput) return 0;
  fakeusb::reset();
  const int key = fakeusb::plug(fakeusb::bulkDevice(0x08ff, kProducts[data[0] % 3], 1));
  fakeusb::setModel(key, std::make_shared<ScriptedReplies>(data + 1, size - 1));
  usb_dev_handle* handle = openFirstDevice();
  if (handle == nullptr) std::abort();
  std::unique_ptr<CapturePass> driver = makeDriver(data[0], handle);
  driver->capture();
  driver.reset();
  fakeusb::reset();
  return 0;
}
