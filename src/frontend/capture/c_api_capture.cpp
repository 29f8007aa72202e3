// The capture exports: thin frames over the capture lifecycle, the capture
// manager and the raw-image writer. No exception leaves them.
#include <new>

#include "frontend/capture/bmp_writer.h"
#include "frontend/capture/capture_lifecycle.h"
#include "frontend/capture/capture_manager.h"
#include "ridgel/ridgel.h"

using ridgel::CaptureManager;

extern "C" {

// Exports the capture functions through a C interface, each wrapping its work in a try block that
// turns exceptions into error codes. The start, stop and plugin calls first wait for queued
// lifecycle work, and give RD_ERROR_WRONG_STATE when that wait fails. The manager is looked up
// afterwards, and a missing one gives RD_ERROR_NOT_INITIALIZED; adding a plugin obtains a manager
// instead. Null pointer arguments are refused before any of this.
RD_EXPORT int RdCapInitialize(RdCapStatusCallback status) {
  try {
    return ridgel::captureLifecycle().initialize(status);
  } catch (const std::bad_alloc&) {
    return RD_ERROR_ALLOCATION;
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCapFinalize(void) {
  try {
    return ridgel::captureLifecycle().finalize();
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCapStartCapture(const char* idSensor, RdCapFingerCallback finger, RdCapImageCallback image) {
  if (idSensor == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    if (!ridgel::captureLifecycle().awaitQueuedWork()) return RD_ERROR_WRONG_STATE;
    CaptureManager* manager = CaptureManager::instance();
    if (manager == nullptr) return RD_ERROR_NOT_INITIALIZED;
    return manager->startCapture(idSensor, finger, image);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCapStopCapture(const char* idSensor) {
  if (idSensor == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    if (!ridgel::captureLifecycle().awaitQueuedWork()) return RD_ERROR_WRONG_STATE;
    CaptureManager* manager = CaptureManager::instance();
    if (manager == nullptr) return RD_ERROR_NOT_INITIALIZED;
    return manager->stopCapture(idSensor);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

// obtain gives a reference rather than a possibly null pointer, so no not-initialised check is
// made here.
RD_EXPORT int RdCapAddPlugin(RdCaptureBase* plugin) {
  try {
    if (!ridgel::captureLifecycle().awaitQueuedWork()) return RD_ERROR_WRONG_STATE;
    return CaptureManager::obtain().addPlugin(plugin);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCapLoadImageFromFile(const char* fileName, int res) {
  if (fileName == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    ridgel::captureLifecycle().awaitQueuedWork();
    CaptureManager* manager = CaptureManager::instance();
    if (manager == nullptr) return RD_ERROR_NOT_INITIALIZED;
    return manager->loadImageFromFile(fileName, res);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCapSaveRawImageToFile(const unsigned char* raw, int width, int height, const char* fileName,
                                      int imageFormat) {
  // Only the pixel pointer is checked here; saveRawImage checks the file name, format and size and
  // returns its own codes.
  if (raw == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    return ridgel::saveRawImage(raw, width, height, fileName, imageFormat);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

}  // extern "C"
