// Fuzz target: one pass of a reader driver's capture loop through the fake
// libusb, every transfer answered from the input. The first byte chooses the
// reader (usb_driver_passes.h). Each transfer then takes one control byte:
//   0  a timeout (-110)          1  the device gone (-19)
//   2  an I/O error (-5)         3  a short reply of the next byte's length
//   4  a whole reply filled with a pattern: the next byte is the pattern's
//      length n, the n bytes after it the pattern (n = 0: zeros), so that
//      a frame of 100 kB costs a few bytes of input
//   anything else: a whole reply.
// Reply bytes come from the input, then 0xFF. A write takes the control byte
// only (and a pattern's bytes). When the input is used up every transfer
// fails with -19, so every capture loop must end. So that loops which run as
// long as the input lasts stay short, the reader is also gone once two
// images were delivered or eight whole frames (replies of 16 kB or more)
// were sent.
#include <unistd.h>
#include <usb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "fake_libusb.h"
#include "fuzz_limits.h"
#include "usb_driver_passes.h"
#include "usb_mutex.h"

// The drivers' waits (settling, pacing between acquisitions, retry pauses)
// and the fake's pause after a timeout cost time and find nothing: in this
// binary they return at once.
extern "C" int usleep(useconds_t) { return 0; }

namespace {

constexpr int kMaxImages = 2;
constexpr int kMaxFrames = 8;
constexpr int kFrameBytes = 16384;

enum Control : uint8_t { kTimeout = 0, kGone = 1, kIoError = 2, kShort = 3, kPattern = 4 };

class ScriptedReplies : public fakeusb::DeviceModel {
 public:
  ScriptedReplies(const uint8_t* data, size_t size) : data_(data), end_(data + size) {}

  int transfer(fakeusb::Kind kind, int, const uint8_t*, uint8_t* in, int size) override {
    if (data_ == end_ || usbfuzz::deliveredImages >= kMaxImages || frames_ >= kMaxFrames) {
      return fakeusb::kNoDevice;
    }
    const uint8_t control = *data_++;
    switch (control) {
      case kTimeout: return fakeusb::kTimeout;
      case kGone: return fakeusb::kNoDevice;
      case kIoError: return fakeusb::kIoError;
      default: break;
    }
    const bool reads = kind != fakeusb::Kind::BulkWrite &&
                       kind != fakeusb::Kind::InterruptWrite && in != nullptr;
    if (reads && size >= kFrameBytes && control >= kPattern) ++frames_;
    if (control == kPattern) {
      const size_t length = std::min<size_t>(takeByte(), size_t(end_ - data_));
      const uint8_t* pattern = data_;
      data_ += length;
      if (reads) fillWithPattern(in, size, pattern, length);
      return size;
    }
    int count = size;
    if (control == kShort) count = std::min(size, int(takeByte()));
    if (!reads) return count;
    const int available = static_cast<int>(std::min<size_t>(size_t(count), size_t(end_ - data_)));
    std::memcpy(in, data_, size_t(available));
    std::memset(in + available, 0xFF, size_t(count - available));
    data_ += available;
    return count;
  }

 private:
  uint8_t takeByte() { return data_ == end_ ? 0 : *data_++; }

  static void fillWithPattern(uint8_t* out, int size, const uint8_t* pattern, size_t length) {
    if (length == 0) {
      std::memset(out, 0, size_t(size));
      return;
    }
    // The pattern, then the filled part copied after itself.
    size_t filled = std::min(length, size_t(size));
    std::memcpy(out, pattern, filled);
    while (filled < size_t(size)) {
      const size_t step = std::min(filled, size_t(size) - filled);
      std::memcpy(out + filled, out, step);
      filled += step;
    }
  }

  const uint8_t* data_;
  const uint8_t* end_;
  int frames_ = 0;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > ridgel::fuzz::kMaxInput) return 0;
  const usbfuzz::ReaderPass& reader = usbfuzz::kReaderPasses[data[0] % usbfuzz::kReaderPassCount];
  fakeusb::reset();
  usbfuzz::deliveredImages = 0;
  const int key = fakeusb::plug(reader.device());
  fakeusb::setModel(key, std::make_shared<ScriptedReplies>(data + 1, size - 1));
  usb_dev_handle* handle = openFirstDevice();
  if (handle == nullptr) std::abort();
  std::unique_ptr<usbfuzz::CapturePass> pass = reader.make(handle);
  pass->capture();
  pass.reset();
  fakeusb::reset();
  return 0;
}
