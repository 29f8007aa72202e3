// Registry, routing and lifecycle of the capture manager.
#include "frontend/capture/capture_manager.h"

#include <algorithm>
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

// Held while the manager is made, so that it is made once.
std::mutex& makingMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

// The manager this thread is making: a capture call nested in plug-in
// discovery reaches it, not a second one.
thread_local CaptureManager* makingOnThisThread = nullptr;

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

bool CaptureManager::beingMadeOnThisThread() { return makingOnThisThread != nullptr; }

CaptureManager& CaptureManager::obtain() {
  if (CaptureManager* existing = published().load()) return *existing;
  if (makingOnThisThread != nullptr) return *makingOnThisThread;
  // Threads making their first capture calls at once wait here for the one
  // that makes the manager. Discovery registers the plug-ins' objects
  // directly, so the manager is published only once it is complete.
  const std::lock_guard<std::mutex> lock(makingMutex());
  if (CaptureManager* existing = published().load()) return *existing;
  std::unique_ptr<CaptureManager> made(new CaptureManager());
  clearRelayState();
  makingOnThisThread = made.get();
  struct Done {
    ~Done() { makingOnThisThread = nullptr; }
  } done;
  loadCapturePlugins(*made);
  published().store(made.get());
  return *made.release();
}

void CaptureManager::TEST_discard() {
  captureLifecycle().TEST_reset();
  const std::lock_guard<std::mutex> lock(makingMutex());
  delete published().exchange(nullptr);
  clearRelayState();
}

CaptureManager::ObjectRef CaptureManager::registerLocked(const char* name, ObjectRef object) {
  ObjectRef& entry = registry_[name];
  entry.swap(object);
  return object;
}

int CaptureManager::addPlugin(RdCaptureBase* object) {
  if (object == nullptr) return kInvalidArgument;
  const char* name = object->getName();
  if (name == nullptr) return kInvalidArgument;
  // Not owned: plug-in objects live until the process ends, application
  // objects as long as the application says.
  const ObjectRef added(object, [](RdCaptureBase*) {});
  ObjectRef replaced;
  bool initialize = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    replaced = registerLocked(name, added);
    initialize = initialized_;
  }
  if (initialize) object->initialize(relayStatusEvent);
  return kOk;
}

void CaptureManager::addFileDevice() {
  const std::shared_ptr<RdCaptureFile> device =
      std::make_shared<RdCaptureFile>(kFileDeviceMaxSide, kFileDeviceMaxSide);
  // Released once the lock is: a load may still run on the old device,
  // which then goes when that load ends.
  ObjectRef replaced;
  std::shared_ptr<RdCaptureFile> previous;
  bool initialize = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    previous.swap(fileDevice_);
    fileDevice_ = device;
    replaced = registerLocked(device->getName(), device);
    initialize = initialized_;
  }
  if (initialize) device->initialize(relayStatusEvent);
}

bool CaptureManager::initialized() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return initialized_;
}

CaptureManager::ObjectRef CaptureManager::nextObject(bool first, std::string* name) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = first ? registry_.begin() : registry_.upper_bound(*name);
  if (it == registry_.end()) return nullptr;
  *name = it->first;
  return it->second;
}

void CaptureManager::initializeAll(RdCapStatusCallback status) {
  if (initialized()) return;
  captureRelayState().userStatus.store(status);
  // Object by object, with the lock released while each initialises: its
  // status events may reach callbacks that add objects.
  std::vector<ObjectRef> done;
  std::string name;
  for (ObjectRef object = nextObject(true, &name); object != nullptr; object = nextObject(false, &name)) {
    object->initialize(relayStatusEvent);
    done.push_back(object);
  }
  // An object added meanwhile, behind the walk, found capture not yet
  // initialised and was left to this call; once the flag is set under the
  // lock, later adds initialise their objects themselves.
  for (;;) {
    std::vector<ObjectRef> missed;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& entry : registry_) {
        if (std::find(done.begin(), done.end(), entry.second) == done.end()) missed.push_back(entry.second);
      }
      if (missed.empty()) {
        initialized_ = true;
        return;
      }
    }
    for (const ObjectRef& object : missed) {
      object->initialize(relayStatusEvent);
      done.push_back(object);
    }
  }
}

void CaptureManager::finalizeAll() {
  if (!initialized()) return;
  // Inside an application callback, the objects' threads may be waiting for
  // it to end while finalize waits for them: waiting relays give up.
  CaptureRelayState& state = captureRelayState();
  if (state.gate.heldByThisThread()) {
    state.finalizing.store(true);
    state.gate.wakeWaiters();
  }
  const ClearOnExit clear(state.finalizing);
  std::string name;
  for (ObjectRef object = nextObject(true, &name); object != nullptr; object = nextObject(false, &name)) {
    if (object->finalize() == RD_CAP_FROM_CAPTURE_THREAD) refused_.push_back(object);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  initialized_ = false;
}

void CaptureManager::finalizeRefused() {
  std::vector<ObjectRef> objects;
  objects.swap(refused_);
  for (const ObjectRef& object : objects) {
    if (object->finalize() == RD_CAP_FROM_CAPTURE_THREAD) refused_.push_back(object);
  }
}

CaptureManager::ObjectRef CaptureManager::route(const char* idSensor) const {
  const std::string key(idSensor, strnlen(idSensor, 4));
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = registry_.find(key);
  return it == registry_.end() ? nullptr : it->second;
}

int CaptureManager::startCapture(const char* idSensor, RdCapFingerCallback finger, RdCapImageCallback image) {
  if (!SensorCallbackTable::fits(idSensor)) return kInvalidArgument;
  const ObjectRef object = route(idSensor);
  if (object == nullptr) return kUnknownSensor;
  captureRelayState().sensors.record(idSensor, finger, image);
  return mapCaptureResult(object->startCapture(idSensor, relayFingerEvent, relayImage, 0));
}

int CaptureManager::stopCapture(const char* idSensor) {
  const ObjectRef object = route(idSensor);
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
  // Held for the load: a callback may replace the device meanwhile.
  std::shared_ptr<RdCaptureFile> device;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = registry_.find("File");
    if (fileDevice_ != nullptr && it != registry_.end() && it->second == fileDevice_) device = fileDevice_;
  }
  if (device == nullptr) return kNotInitialized;
  FileImageDropWatch watch;
  const int result = device->loadImage(path, res, res);
  // A load whose image the relay dropped while capture stops did nothing.
  if (result == RD_CAP_OK && watch.dropped()) return kWrongState;
  return mapFileLoadResult(result);
}

}  // namespace ridgel
