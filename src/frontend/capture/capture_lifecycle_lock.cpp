// The capture lifecycle lock over a recursive mutex.
#include "frontend/capture/capture_lifecycle_lock.h"

#include <mutex>

#include "frontend/capture/capture_relays.h"

namespace ridgel {

namespace {

std::recursive_mutex& lifecycleMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

CaptureLifecycleLock::CaptureLifecycleLock() {
  // Application callbacks run with the capture mutex held.
  if (captureRelayState().gate.heldByThisThread()) {
    held_ = lifecycleMutex().try_lock();
  } else {
    lifecycleMutex().lock();
    held_ = true;
  }
}

CaptureLifecycleLock::~CaptureLifecycleLock() {
  if (held_) lifecycleMutex().unlock();
}

}  // namespace ridgel
