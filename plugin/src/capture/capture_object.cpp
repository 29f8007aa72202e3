// The capture object: polling thread, device list and forwarding.
#include "capture/capture_object.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "usb_mutex.h"

// A reader opened by a scan, not yet listed.
struct RdCaptureObject::Found {
  // Copied field by field into a SensorNode after the scan, so id and bus are sized like the
  // node's fields.
  char id[RdSensorDriver::kIdCapacity];
  char bus[sizeof(SensorNode::bus)];  // bus directory name, cut to fit
  uint8_t deviceNumber;
  RdSensorDriver* sensor;
};

// Only a reference to family is kept, so the family must outlive this object.
RdCaptureObject::RdCaptureObject(const CaptureFamily& family) : family_(family) {}

// finalize answers RD_CAP_NOT_INITIALIZED unless polling, so destroying an idle object does
// nothing.
RdCaptureObject::~RdCaptureObject() { finalize(); }

// Caller holds listMutex_. Exact string match; a null id matches nothing.
SensorNode* RdCaptureObject::findLocked(const char* idSensor) const {
  if (idSensor == nullptr) return nullptr;
  for (SensorNode* node = deviceList_; node != nullptr; node = node->next) {
    if (std::strcmp(node->id, idSensor) == 0) return node;
  }
  return nullptr;
}

template <typename Fn>
int RdCaptureObject::withSensor(const char* idSensor, Fn fn) {
  // The driver call runs with listMutex_ held, so removeDeparted cannot unlink and destroy the
  // node during it.
  std::lock_guard<std::mutex> lock(listMutex_);
  SensorNode* node = findLocked(idSensor);
  if (node == nullptr) return RD_CAP_UNKNOWN_SENSOR;
  return fn(node->sensor);
}

// Start and stop may join a capture thread whose callbacks call back into
// this object, so they run with the node pinned instead of listMutex held.
template <typename Fn>
int RdCaptureObject::withPinnedSensor(const char* idSensor, Fn fn) {
  SensorNode* node;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    node = findLocked(idSensor);
    if (node == nullptr) return RD_CAP_UNKNOWN_SENSOR;
    // A nonzero users count keeps unlinkLocked and finalize waiting, so the node and its driver
    // outlive fn after the lock is dropped.
    ++node->users;
  }
  const int result = fn(node->sensor);
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    --node->users;
  }
  // Notified after the decrement so a waiting unlinkLocked or finalize checks users again.
  nodeReleased_.notify_all();
  return result;
}

// On success listMutex_ stays locked until releaseList; since the mutex is not recursive, the
// caller must not use any operation that locks it before then.
RdSensorDriver* RdCaptureObject::findSensorLocked(const char* idSensor) {
  listMutex_.lock();
  SensorNode* node = findLocked(idSensor);
  if (node == nullptr) {
    listMutex_.unlock();
    return nullptr;
  }
  return node->sensor;
}

void RdCaptureObject::releaseList() { listMutex_.unlock(); }

int RdCaptureObject::startCapture(const char* idSensor, RdCapFingerCallback finger,
                                  RdSensorImageCallback image, int reserved) {
  return withPinnedSensor(idSensor, [&](RdSensorDriver* sensor) {
    return sensor->startCapture(finger, image, reserved);
  });
}

int RdCaptureObject::stopCapture(const char* idSensor) {
  return withPinnedSensor(idSensor, [](RdSensorDriver* sensor) { return sensor->stopCapture(); });
}

int RdCaptureObject::getSensorInfo(const char* idSensor, const char** info) {
  return withSensor(idSensor, [&](RdSensorDriver* sensor) { return sensor->getSensorInfo(info); });
}

int RdCaptureObject::setSensorOption(const char* idSensor, unsigned char value) {
  return withSensor(idSensor,
                    [&](RdSensorDriver* sensor) { return sensor->setSensorOption(value); });
}

int RdCaptureObject::getSensorOption(const char* idSensor, unsigned char* value) {
  return withSensor(idSensor,
                    [&](RdSensorDriver* sensor) { return sensor->getSensorOption(value); });
}

#define RD_FORWARD_RESERVED(slot, ...)                                                     \
  int RdCaptureObject::reserved##slot(const char* idSensor, ##__VA_ARGS__) {               \
    return withSensor(idSensor,                                                            \
                      [](RdSensorDriver* sensor) { return sensor->reservedOperation(); }); \
  }
// Each reserved entry ignores its extra arguments and returns the driver's reservedOperation
// result, or RD_CAP_UNKNOWN_SENSOR for an unlisted id.
RD_FORWARD_RESERVED(8)
RD_FORWARD_RESERVED(9, unsigned char)
RD_FORWARD_RESERVED(10, void*)
RD_FORWARD_RESERVED(13, unsigned char)
RD_FORWARD_RESERVED(14, void*)
RD_FORWARD_RESERVED(15, int)
RD_FORWARD_RESERVED(16, int)
RD_FORWARD_RESERVED(17, int)
RD_FORWARD_RESERVED(18, int)
RD_FORWARD_RESERVED(19, unsigned char)
RD_FORWARD_RESERVED(20, void*)
RD_FORWARD_RESERVED(21, unsigned char, unsigned char)
RD_FORWARD_RESERVED(22, void*, void*)
#undef RD_FORWARD_RESERVED

int RdCaptureObject::initialize(RdCapStatusCallback status) {
  {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    if (lifecycle_ != Lifecycle::kIdle) return RD_CAP_ALREADY_INITIALIZED;
    // Taking kStarting under the lock makes a concurrent initialize answer already initialized and
    // a concurrent finalize not initialized, without waiting.
    lifecycle_ = Lifecycle::kStarting;
  }
  statusCallback_.store(status);
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    // Clears any leftover request so the new poller's first wait is not ended by it.
    stopRequested_ = false;
  }
  RunnableThread* poller = new RunnableThread(this);
  const bool started = poller->start();
  // A thread that fails to start is deleted and the object returns to kIdle, so initialize may be
  // tried again.
  if (!started) {
    delete poller;
    poller = nullptr;
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  poller_ = poller;
  lifecycle_ = started ? Lifecycle::kPolling : Lifecycle::kIdle;
  return started ? RD_CAP_OK : RD_CAP_THREAD_FAILED;
}

int RdCaptureObject::finalize() {
  // The polling thread cannot join itself.
  if (RunnableThread::currentTarget() == static_cast<const Runnable*>(this)) {
    return RD_CAP_FROM_CAPTURE_THREAD;
  }
  RunnableThread* poller;
  {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (lifecycle_ != Lifecycle::kPolling) return RD_CAP_NOT_INITIALIZED;
    {
      std::lock_guard<std::mutex> list(listMutex_);
      for (SensorNode* node = deviceList_; node != nullptr; node = node->next) {
        // Refused from any listed sensor's capture thread, because destroyNode below stops that
        // capture.
        if (!node->sensor->notOnCaptureThread()) return RD_CAP_FROM_CAPTURE_THREAD;
      }
    }
    // From here initialize and finalize on other threads are refused until kIdle is set at the
    // end.
    lifecycle_ = Lifecycle::kStopping;
    poller = poller_;
    poller_ = nullptr;
  }
  // The poller may be reporting to a callback that calls into this object:
  // it is joined with no lock held.
  requestStop();
  poller->join();
  delete poller;
  SensorNode* detached;
  {
    std::unique_lock<std::mutex> lock(listMutex_);
    // The list is detached first so no lookup can find or pin these nodes; the wait then lasts
    // until every pinned start or stop has finished.
    detached = deviceList_;
    deviceList_ = nullptr;
    nodeReleased_.wait(lock, [detached] {
      for (SensorNode* node = detached; node != nullptr; node = node->next) {
        if (node->users != 0) return false;
      }
      return true;
    });
  }
  // Drivers are destroyed with no lock held.
  while (detached != nullptr) {
    SensorNode* next = detached->next;
    destroyNode(detached);
    detached = next;
  }
  std::lock_guard<std::mutex> lock(lifecycleMutex_);
  lifecycle_ = Lifecycle::kIdle;
  return RD_CAP_OK;
}

void RdCaptureObject::destroyNode(SensorNode* node) {
  delete node->sensor;  // stops a running capture, closes the handle
  // free matches the calloc in scanBuses.
  std::free(node);
}

// Matches by bus and device number, not by id, so a listed reader is not opened a second time.
bool RdCaptureObject::isListed(const char* bus, uint8_t deviceNumber) {
  std::lock_guard<std::mutex> lock(listMutex_);
  for (SensorNode* node = deviceList_; node != nullptr; node = node->next) {
    if (node->deviceNumber == deviceNumber && std::strcmp(node->bus, bus) == 0) return true;
  }
  return false;
}

usb_dev_handle* RdCaptureObject::openReader(struct usb_device* device, char* id, char* info) {
  // id and info are written before opening, even for a reader that is then skipped; a failed
  // configuration closes the handle.
  family_.describe(family_.name, device, id, info);
  usb_dev_handle* handle = usb_open(device);
  if (handle == nullptr) return nullptr;
  if (usb_set_configuration(handle, device->config[0].bConfigurationValue) < 0) {
    usb_close(handle);
    return nullptr;
  }
  return handle;
}

bool RdCaptureObject::isIdListed(const char* idSensor) {
  std::lock_guard<std::mutex> lock(listMutex_);
  return findLocked(idSensor) != nullptr;
}

// Two phases: under usbMutex, find, open and make drivers into a local vector; afterwards link
// each at the list head under listMutex_ and report the plug with no lock held.
void RdCaptureObject::scanBuses() {
  std::vector<Found> found;
  {
    // The bus lists, their nodes and the descriptors the drivers read stay
    // valid only until the next rescan, which any poller may run: walk and
    // open under the lock.
    std::lock_guard<UsbMutex> lock(usbMutex);
    usb_find_busses();
    usb_find_devices();
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
      for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
        if (!familyMatches(family_, device) || !hasUsableInterface(family_, device)) continue;
        Found f{};
        // Cut to 31 characters and always terminated: a 40-character dirname keeps its first 31.
        const size_t busLength = strnlen(bus->dirname, sizeof f.bus - 1);
        std::memcpy(f.bus, bus->dirname, busLength);
        f.bus[busLength] = '\0';
        f.deviceNumber = device->devnum;
        if (isListed(f.bus, f.deviceNumber)) continue;
        char info[RdSensorDriver::kInfoCapacity] = {};
        usb_dev_handle* handle = openReader(device, f.id, info);
        if (handle == nullptr) continue;
        f.sensor = family_.createDriver(handle, f.id, info);
        if (f.sensor != nullptr) found.push_back(f);
      }
    }
  }
  for (const Found& f : found) {
    SensorNode* node = static_cast<SensorNode*>(std::calloc(1, sizeof(SensorNode)));
    // If the node cannot be allocated the driver is deleted and no plug is reported.
    if (node == nullptr) {
      delete f.sensor;
      continue;
    }
    std::memcpy(node->id, f.id, sizeof node->id);
    std::memcpy(node->bus, f.bus, sizeof node->bus);
    node->deviceNumber = f.deviceNumber;
    node->sensor = f.sensor;
    {
      std::lock_guard<std::mutex> lock(listMutex_);
      node->next = deviceList_;
      deviceList_ = node;
    }
    RdCapStatusCallback status = statusCallback_.load();
    if (status != nullptr) status(node->id, RD_SENSOR_PLUG);
  }
}

void RdCaptureObject::unlinkLocked(SensorNode* node, std::unique_lock<std::mutex>& lock) {
  for (SensorNode** link = &deviceList_; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      break;
    }
  }
  nodeReleased_.wait(lock, [node] { return node->users == 0; });
}

void RdCaptureObject::removeDeparted() {
  // Only this thread links and unlinks nodes while the poller runs, so the
  // walk itself needs no lock.
  std::vector<SensorNode*> nodes;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    for (SensorNode* node = deviceList_; node != nullptr; node = node->next) nodes.push_back(node);
  }
  // isPresent runs with no lock held; the unplug is reported before unlinking, so the id is still
  // listed during the callback.
  for (SensorNode* node : nodes) {
    if (node->sensor->isPresent()) continue;
    RdCapStatusCallback status = statusCallback_.load();
    if (status != nullptr) status(node->id, RD_SENSOR_UNPLUG);
    {
      std::unique_lock<std::mutex> lock(listMutex_);
      unlinkLocked(node, lock);
    }
    // Destroyed after the lock is released.
    destroyNode(node);
  }
}

void RdCaptureObject::requestStop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    // The flag is set under stopMutex_ before notifying, so a poller between checking and waiting
    // cannot miss it.
    stopRequested_ = true;
  }
  stopSignal_.notify_all();
}

bool RdCaptureObject::waitForNextScan() {
  std::unique_lock<std::mutex> lock(stopMutex_);
  // The predicate sends a spurious wake-up back to waiting, and a request made during a scan ends
  // the next wait at once.
  stopSignal_.wait_for(lock, std::chrono::milliseconds(kScanIntervalMilliseconds),
                       [this] { return stopRequested_; });
  const bool stop = stopRequested_;
  stopRequested_ = false;
  return stop;
}

// Each cycle scans for new readers, drops departed ones, then waits up to 2 s; a stop is noticed
// only in the wait, so finalize may wait out a running scan.
int RdCaptureObject::run() {
  usbInitOnce();
  for (;;) {
    scanBuses();
    removeDeparted();
    if (waitForNextScan()) return 0;
  }
}
