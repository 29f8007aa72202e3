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
};

CaptureRelayState& captureRelayState();

// Calls the application's status callback, when one is stored and capture
// is initialised.
void relayStatusEvent(const char* idSensor, int event);

// Calls the finger callback recorded for idSensor; unknown ids are dropped.
void relayFingerEvent(const char* idSensor, int event);

// Calls the image callback recorded for idSensor (resY is not passed on);
// images of the "File" sensor are unscrambled in place first. Unknown ids
// are dropped.
void relayImage(const char* idSensor, int width, int height, const unsigned char* rawImage, int resX,
                int resY);

}  // namespace ridgel
