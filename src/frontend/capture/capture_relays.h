// The host's callbacks handed to capture objects, and the process-wide
// state they read: the application's status callback, the per-sensor
// callback table and the capture mutex. The relays run on whatever thread
// an object calls them from; each calls the application under the capture
// mutex, so application callbacks never run at the same time.
#pragma once

#include <atomic>

#include "frontend/capture/capture_gate.h"
#include "frontend/capture/sensor_callback_table.h"
#include "ridgel/ridgel_capture.h"

namespace ridgel {

struct CaptureRelayState {
  std::atomic<RdCapStatusCallback> userStatus{nullptr};
  SensorCallbackTable sensors;
  CaptureGate gate;
  // Set while RdCapFinalize runs inside an application callback: relays
  // waiting for the capture mutex give up, so that objects can join their
  // threads.
  std::atomic<bool> finalizing{false};
  // Whether the calls answered so far leave capture initialised: status
  // events are passed on only then.
  std::atomic<bool> statusOpen{false};
  // Set from a finalize's answer until every object it finalises has
  // stopped: the relays pass on no event meanwhile. The answer sets it
  // before the call returns, and the relays test it while they hold the
  // capture mutex, so that after a finalize from a callback no callback
  // starts once that callback has returned.
  std::atomic<bool> stopOwed{false};
};

// The process's relay state; never destroyed.
CaptureRelayState& captureRelayState();

// Calls the application's status callback, when one is stored, capture is
// initialised and no stop is owed.
void relayStatusEvent(const char* idSensor, int event);

// Calls the finger callback recorded for idSensor; unknown ids are dropped,
// and every event while a stop is owed.
void relayFingerEvent(const char* idSensor, int event);

// Calls the image callback recorded for idSensor (resY is not passed on);
// images of the "File" sensor are unscrambled in place first. Unknown ids
// are dropped, and every image while a stop is owed.
void relayImage(const char* idSensor, int width, int height, const unsigned char* rawImage, int resX,
                int resY);

// Watches, on the thread that loads an image through the "File" device,
// whether the image relay dropped it: capture is being stopped (a stop is
// owed, or the sensor or every object is stopped from inside a callback),
// or "File" was started while the sensor table was full, so it has no
// callbacks. One watch per load; a load nested in a callback has its own.
class FileImageDropWatch {
 public:
  FileImageDropWatch();
  ~FileImageDropWatch();
  FileImageDropWatch(const FileImageDropWatch&) = delete;
  FileImageDropWatch& operator=(const FileImageDropWatch&) = delete;

  bool dropped() const { return dropped_; }
  // Called by the image relay on this watch's thread.
  void markDropped() { dropped_ = true; }

 private:
  FileImageDropWatch* outer_;
  bool dropped_ = false;
};

}  // namespace ridgel
