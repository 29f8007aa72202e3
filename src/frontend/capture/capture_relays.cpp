// The status, finger and image relays.
#include "frontend/capture/capture_relays.h"

#include <cstdint>
#include <cstring>

#include "frontend/capture/scrambled_image.h"

namespace ridgel {

CaptureRelayState& captureRelayState() {
  // Never destroyed: objects' threads and a finisher may still relay or
  // stop while the process ends.
  static CaptureRelayState* state = new CaptureRelayState();
  return *state;
}

namespace {

// The innermost load of this thread that watches its "File" image.
thread_local FileImageDropWatch* fileImageWatch = nullptr;

// Holds the capture mutex for one relay of a sensor's entry, unless the
// sensor is stopped from inside a callback while this relay waits.
class SensorGateLock {
 public:
  SensorGateLock(CaptureRelayState& state, int entry) : gate_(state.gate) {
    std::atomic<int>& waiting = state.sensors.waiting(entry);
    ++waiting;
    held_ = gate_.lockUnlessCancelled(state.sensors.stopping(entry), &state.finalizing);
    --waiting;
  }
  ~SensorGateLock() {
    if (held_) gate_.unlock();
  }
  SensorGateLock(const SensorGateLock&) = delete;
  SensorGateLock& operator=(const SensorGateLock&) = delete;
  explicit operator bool() const { return held_; }

 private:
  CaptureGate& gate_;
  bool held_ = false;
};

}  // namespace

void relayStatusEvent(const char* idSensor, int event) {
  CaptureRelayState& state = captureRelayState();
  if (!state.gate.lockUnlessCancelled(state.finalizing)) return;
  struct Release {
    CaptureGate& gate;
    ~Release() { gate.unlock(); }
  } release{state.gate};
  const RdCapStatusCallback status = state.userStatus.load();
  if (status != nullptr && state.statusOpen.load() && !state.stopOwed.load()) status(idSensor, event);
}

void relayFingerEvent(const char* idSensor, int event) {
  CaptureRelayState& state = captureRelayState();
  SensorCallbacks callbacks;
  const int entry = state.sensors.find(idSensor, &callbacks);
  if (entry < 0) return;
  SensorGateLock lock(state, entry);
  if (lock && !state.stopOwed.load() && callbacks.finger != nullptr) callbacks.finger(idSensor, event);
}

void relayImage(const char* idSensor, int width, int height, const unsigned char* rawImage, int resX,
                int /*resY*/) {
  CaptureRelayState& state = captureRelayState();
  SensorCallbacks callbacks;
  const int entry = state.sensors.find(idSensor, &callbacks);
  const bool fromFile = idSensor != nullptr && std::strcmp(idSensor, "File") == 0;
  if (entry < 0) {
    // "File" started while the table was full: the load delivers nothing.
    if (fromFile && fileImageWatch != nullptr) fileImageWatch->markDropped();
    return;
  }
  if (fromFile && rawImage != nullptr && width > 0 && height > 0) {
    // The "File" device's buffer is its own and writable; only it is
    // unscrambled.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    unscrambleImage(const_cast<unsigned char*>(rawImage), size);
  }
  SensorGateLock lock(state, entry);
  const bool delivers = lock && !state.stopOwed.load();
  if (!delivers && fileImageWatch != nullptr && fromFile) {
    fileImageWatch->markDropped();
  }
  if (delivers && callbacks.image != nullptr) callbacks.image(idSensor, width, height, rawImage, resX);
}

FileImageDropWatch::FileImageDropWatch() : outer_(fileImageWatch) { fileImageWatch = this; }

FileImageDropWatch::~FileImageDropWatch() { fileImageWatch = outer_; }

}  // namespace ridgel
