// Common driver operations and the capture loop shape.
#include "sensor_driver.h"

#include <unistd.h>

#include <cstdio>

namespace {

// pace() sleeps kPaceSleeps slices of kPaceSleepMicroseconds, 5 × 10 000 µs = 50 ms between
// acquisitions. It checks running_ before each slice, so the loop notices a stop within about one
// 10 ms slice.
constexpr int kPaceSleeps = 5;
constexpr useconds_t kPaceSleepMicroseconds = 10000;
// String descriptor index 0 holds the language list; isPresent asks for it only to see whether the
// device still answers a request.
constexpr int kLanguageListIndex = 0;
constexpr int kStringBufferSize = 50;

// snprintf keeps at most capacity − 1 characters and always ends them with a NUL; a null text
// gives an empty string. For example, a 15-character id in the 12-byte id buffer keeps its first
// 11 characters.
void copyText(char* out, int capacity, const char* text) {
  std::snprintf(out, static_cast<size_t>(capacity), "%s", text != nullptr ? text : "");
}

// bInterfaceNumber of interface 0, alternate setting 0, of the first
// configuration; 0 when the device describes none.
int firstInterfaceNumber(usb_dev_handle* handle) {
  struct usb_device* device = handle != nullptr ? usb_device(handle) : nullptr;
  if (device == nullptr || device->config == nullptr) return 0;
  const usb_config_descriptor& config = device->config[0];
  if (config.bNumInterfaces < 1 || config.interface == nullptr) return 0;
  const usb_interface& interface = config.interface[0];
  if (interface.num_altsetting < 1 || interface.altsetting == nullptr) return 0;
  return interface.altsetting[0].bInterfaceNumber;
}

}  // namespace

RdSensorDriver::RdSensorDriver(usb_dev_handle* handle, const char* id, const char* info)
    : usbHandle_(handle), interfaceNumber_(firstInterfaceNumber(handle)) {
  copyText(sensorId_, kIdCapacity, id);
  copyText(infoText_, kInfoCapacity, info);
}

RdSensorDriver::~RdSensorDriver() {
  stopCapture();
  if (usbHandle_ != nullptr) usb_close(usbHandle_);
}

int RdSensorDriver::startCapture(RdCapFingerCallback finger, RdSensorImageCallback image,
                                 int reserved) {
  if (!notOnCaptureThread()) return RD_CAP_ALREADY_CAPTURING;
  std::lock_guard<std::mutex> lock(controlMutex_);
  // Until a stop under way has joined the thread, capture still runs.
  if (running_.load() || stopping_) return RD_CAP_ALREADY_CAPTURING;
  if (usb_claim_interface(usbHandle_, interfaceNumber_) < 0) return RD_CAP_CLAIM_FAILED;
  fingerCallback_ = finger;
  imageCallback_ = image;
  reserved_ = reserved;
  if (prepareCapture() < 0) return RD_CAP_FAILED;
  captureThread_ = new RunnableThread(this);
  // running_ is set before start() because the new thread's loop tests it first and would
  // otherwise end at once; a failed start clears it again.
  running_.store(true);
  if (!captureThread_->start()) {
    running_.store(false);
    delete captureThread_;
    captureThread_ = nullptr;
    return RD_CAP_THREAD_FAILED;
  }
  return RD_CAP_OK;
}

int RdSensorDriver::stopCapture() {
  // A callback cannot join its own thread.
  if (!notOnCaptureThread()) {
    return running_.load() ? RD_CAP_FROM_CAPTURE_THREAD : RD_CAP_NOT_CAPTURING;
  }
  std::unique_lock<std::mutex> lock(controlMutex_);
  // Only one stop joins; another one meanwhile finds capture stopped.
  if (!running_.load() || stopping_) return RD_CAP_NOT_CAPTURING;
  // Marked stopping, then joined with no lock held: the capture thread's
  // callbacks may call into other drivers meanwhile.
  running_.store(false);
  stopping_ = true;
  RunnableThread* thread = captureThread_;
  captureThread_ = nullptr;
  lock.unlock();
  // The thread object is deleted only after join returns, and the interface is released only after
  // that, so no transfer of the loop is still using it.
  thread->join();
  delete thread;
  usb_release_interface(usbHandle_, interfaceNumber_);
  // The mutex is taken again only to clear stopping_. Until then, startCapture and any other stop,
  // which read stopping_ under the mutex, still see capture as under way.
  lock.lock();
  stopping_ = false;
  return RD_CAP_OK;
}

bool RdSensorDriver::isPresent() {
  // While capturing, presence comes from alive_, which only the loop clears, rather than from a
  // new USB request running beside the loop's transfers.
  if (running_.load()) return alive_.load();
  char buffer[kStringBufferSize];
  return usb_get_string_simple(usbHandle_, kLanguageListIndex, buffer, sizeof buffer) >= 0;
}

bool RdSensorDriver::notOnCaptureThread() const {
  // startCapture builds the capture thread with this driver as its target, so a match here means
  // the caller is that thread, such as a callback.
  return RunnableThread::currentTarget() != static_cast<const Runnable*>(this);
}

int RdSensorDriver::getSensorInfo(const char** text) {
  if (text == nullptr) return RD_CAP_FAILED;
  *text = infoText_;
  return RD_CAP_OK;
}

int RdSensorDriver::setSensorOption(unsigned char value) {
  option_ = value;
  return RD_CAP_OK;
}

int RdSensorDriver::getSensorOption(unsigned char* value) {
  if (value == nullptr) return RD_CAP_FAILED;
  *value = option_;
  return RD_CAP_OK;
}

bool RdSensorDriver::pace() const {
  for (int i = 0; i < kPaceSleeps; ++i) {
    if (!running_.load()) return false;
    usleep(kPaceSleepMicroseconds);
  }
  return true;
}

void RdSensorDriver::notifyFinger(int event) const {
  if (fingerCallback_ != nullptr) fingerCallback_(sensorId_, event);
}

void RdSensorDriver::notifyImage(int width, int height, const unsigned char* pixels, int resX,
                                 int resY) const {
  if (imageCallback_ != nullptr) imageCallback_(sensorId_, width, height, pixels, resX, resY);
}

// fingerOn carries the touch state across calls. For example, with finger, finger, no finger: the
// first call reports down and then its image, the second reports nothing, and the third reports
// up. Only the first image of each touch is delivered.
void RdSensorDriver::report(const Acquisition& acquisition, bool* fingerOn) const {
  if (acquisition.fingerPresent && !*fingerOn) {
    notifyFinger(RD_FINGER_DOWN);
    *fingerOn = true;
    notifyImage(acquisition.width, acquisition.height, acquisition.pixels, acquisition.resX,
                 acquisition.resY);
  } else if (!acquisition.fingerPresent && *fingerOn) {
    *fingerOn = false;
    notifyFinger(RD_FINGER_UP);
  }
}

int RdSensorDriver::run() {
  if (setUpCapture() < 0) {
    alive_.store(false);
    afterFailedSetUp();
    return 0;
  }
  bool fingerOn = false;
  while (running_.load()) {
    const Acquisition acquisition = acquire();
    report(acquisition, &fingerOn);
    // The acquisition is reported before readerLost is tested; a lost reader returns here without
    // finishCapture.
    if (acquisition.readerLost) {
      alive_.store(false);
      return 0;
    }
    // pace() returns false only once running_ is clear; the break still runs finishCapture.
    if (!pace()) break;
  }
  finishCapture();
  return 0;
}
