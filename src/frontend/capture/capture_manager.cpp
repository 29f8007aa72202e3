// Registry, routing and lifecycle of the capture manager.
#include "frontend/capture/capture_manager.h"

#include <atomic>
#include <cstring>

#include "frontend/capture/capture_lifecycle.h"
#include "frontend/capture/capture_relays.h"
#include "frontend/capture/plugin_loader.h"
#include "frontend/context/code_maps.h"

namespace ridgel {

namespace {

constexpr int kFileDeviceMaxSide = 1280;

// Public return codes of the capture calls.
constexpr int kOk = 0;
constexpr int kNotInitialized = -2;
constexpr int kInvalidArgument = -5;
constexpr int kWrongState = -107;
constexpr int kUnknownSensor = -204;

std::atomic<CaptureManager*>& published() {
  static std::atomic<CaptureManager*> manager{nullptr};
  return manager;
}

// Clears a flag when the scope ends, however it ends.
class ClearOnExit {
 public:
  explicit ClearOnExit(std::atomic<bool>& flag) : flag_(flag) {}
  ~ClearOnExit() { flag_.store(false); }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  std::atomic<bool>& flag_;
};

void clearRelayState() {
  CaptureRelayState& state = captureRelayState();
  state.userStatus.store(nullptr);
  state.sensors.clear();
}

}  // namespace

CaptureManager* CaptureManager::instance() { return published().load(); }

CaptureManager& CaptureManager::obtain() {
  if (CaptureManager* existing = published().load()) return *existing;
  CaptureManager* made = new CaptureManager();
  clearRelayState();
  published().store(made);
  loadCapturePlugins(*made);
  return *made;
}

void CaptureManager::TEST_discard() {
  captureLifecycle().TEST_reset();
  delete published().exchange(nullptr);
  clearRelayState();
}

int CaptureManager::addPlugin(RdCaptureBase* object) {
  if (object == nullptr) return kInvalidArgument;
  const char* name = object->getName();
  if (name == nullptr) return kInvalidArgument;
  registry_[name] = object;
  if (initialized_) object->initialize(relayStatusEvent);
  return kOk;
}

void CaptureManager::addFileDevice() {
  fileDevices_.push_back(std::make_unique<RdCaptureFile>(kFileDeviceMaxSide, kFileDeviceMaxSide));
  fileDevice_ = fileDevices_.back().get();
  addPlugin(fileDevice_);
}

void CaptureManager::initializeAll(RdCapStatusCallback status) {
  if (initialized_) return;
  captureRelayState().userStatus.store(status);
  for (auto it = registry_.begin(); it != registry_.end(); ++it) it->second->initialize(relayStatusEvent);
  initialized_ = true;
}

void CaptureManager::finalizeAll() {
  if (!initialized_) return;
  // Inside an application callback, the objects' threads may be waiting for
  // it to end while finalize waits for them: waiting relays give up.
  CaptureRelayState& state = captureRelayState();
  if (state.gate.heldByThisThread()) {
    state.finalizing.store(true);
    state.gate.wakeWaiters();
  }
  const ClearOnExit clear(state.finalizing);
  for (auto it = registry_.begin(); it != registry_.end(); ++it) {
    if (it->second->finalize() == RD_CAP_FROM_CAPTURE_THREAD) refused_.push_back(it->second);
  }
  initialized_ = false;
}

void CaptureManager::finalizeRefused() {
  std::vector<RdCaptureBase*> objects;
  objects.swap(refused_);
  for (RdCaptureBase* object : objects) {
    if (object->finalize() == RD_CAP_FROM_CAPTURE_THREAD) refused_.push_back(object);
  }
}

RdCaptureBase* CaptureManager::route(const char* idSensor) const {
  const auto it = registry_.find(std::string(idSensor, strnlen(idSensor, 4)));
  return it == registry_.end() ? nullptr : it->second;
}

int CaptureManager::startCapture(const char* idSensor, RdCapFingerCallback finger, RdCapImageCallback image) {
  if (!SensorCallbackTable::fits(idSensor)) return kInvalidArgument;
  RdCaptureBase* object = route(idSensor);
  if (object == nullptr) return kUnknownSensor;
  captureRelayState().sensors.record(idSensor, finger, image);
  return mapCaptureResult(object->startCapture(idSensor, relayFingerEvent, relayImage, 0));
}

int CaptureManager::stopCapture(const char* idSensor) {
  RdCaptureBase* object = route(idSensor);
  if (object == nullptr) return kUnknownSensor;
  CaptureRelayState& state = captureRelayState();
  const int entry = state.sensors.find(idSensor, nullptr);
  if (entry < 0 || !state.gate.heldByThisThread()) return mapCaptureResult(object->stopCapture(idSensor));

  // Inside an application callback: the sensor's capture thread may be
  // waiting for this callback to end, and the object's stop may wait for
  // that thread. A relay already waiting makes the stop impossible; one
  // arriving while the object stops is told to drop its event.
  if (state.sensors.waiting(entry).load() > 0) return kWrongState;
  state.sensors.stopping(entry).store(true);
  state.gate.wakeWaiters();
  const ClearOnExit clear(state.sensors.stopping(entry));
  return mapCaptureResult(object->stopCapture(idSensor));
}

int CaptureManager::loadImageFromFile(const char* path, int res) {
  const auto it = registry_.find("File");
  if (fileDevice_ == nullptr || it == registry_.end() || it->second != fileDevice_) {
    return kNotInitialized;
  }
  return mapFileLoadResult(fileDevice_->loadImage(path, res, res));
}

}  // namespace ridgel
