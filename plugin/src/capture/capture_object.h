// RdCaptureObject: one reader family as the library sees it. A polling
// thread scans the USB buses every 2 s, opens each newly attached reader of
// the family, makes its driver and reports it (event 21); a reader whose
// driver says it is gone is reported (event 20) and destroyed. Per-sensor
// operations are forwarded to the driver of the matching id.
//
// Thread-safe: the host may call any operation from any thread, and from
// inside the callbacks (finalize and a sensor's own stop are refused there
// with -10). No plug-in lock is held while a callback runs, and no lock is
// held while a capture thread or the polling thread is joined. Initialize
// and finalize never wait for each other: while one of them runs on
// another thread, initialize answers -7 and finalize -9, as they would had
// the two calls come one after the other.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "capture/capture_family.h"
#include "ridgel/ridgel_capture.h"
#include "runnable_thread.h"
#include "sensor_driver.h"

// One attached reader; a plain record (malloc/free) owning its driver.
struct SensorNode {
  char id[RdSensorDriver::kIdCapacity];
  RdSensorDriver* sensor;
  SensorNode* next;
  // Where the reader sits: two readers of one family may share a device
  // number on different buses.
  char bus[32];
  uint8_t deviceNumber;
  // Host calls running on the driver outside listMutex (start and stop);
  // the node is not destroyed while any is running.
  int users;
};

class RdCaptureObject : public Runnable, public RdCaptureBase {
 public:
  static constexpr int kScanIntervalMilliseconds = 2000;

  explicit RdCaptureObject(const CaptureFamily& family);
  ~RdCaptureObject() override;
  RdCaptureObject(const RdCaptureObject&) = delete;
  RdCaptureObject& operator=(const RdCaptureObject&) = delete;

  // The polling thread.
  int run() override;

  int startCapture(const char* idSensor, RdCapFingerCallback finger, RdSensorImageCallback image,
                   int reserved) override;
  int stopCapture(const char* idSensor) override;
  int initialize(RdCapStatusCallback status) override;
  int finalize() override;
  const char* getName() override { return family_.name; }
  int getSensorInfo(const char* idSensor, const char** info) override;
  int reserved8(const char* idSensor) override;
  int reserved9(const char* idSensor, unsigned char value) override;
  int reserved10(const char* idSensor, void* pointer) override;
  int setSensorOption(const char* idSensor, unsigned char value) override;
  int getSensorOption(const char* idSensor, unsigned char* value) override;
  int reserved13(const char* idSensor, unsigned char value) override;
  int reserved14(const char* idSensor, void* pointer) override;
  int reserved15(const char* idSensor, int value) override;
  int reserved16(const char* idSensor, int value) override;
  int reserved17(const char* idSensor, int value) override;
  int reserved18(const char* idSensor, int value) override;
  int reserved19(const char* idSensor, unsigned char value) override;
  int reserved20(const char* idSensor, void* pointer) override;
  int reserved21(const char* idSensor, unsigned char first, unsigned char second) override;
  int reserved22(const char* idSensor, void* first, void* second) override;

  // The driver of a listed id with listMutex left locked (release with
  // releaseList); null, unlocked, when the id is not listed.
  RdSensorDriver* findSensorLocked(const char* idSensor);
  void releaseList();

 protected:
  // Opens and configures a reader of the family found by a scan (usbMutex
  // held) and writes its sensor id (12 bytes of room) and information text
  // (50). Null (nothing left open) when the reader is to be skipped. By
  // default the id comes from the family's describe and a failed
  // configuration skips the reader.
  virtual usb_dev_handle* openReader(struct usb_device* device, char* id, char* info);
  // True when a listed reader has this id.
  bool isIdListed(const char* idSensor);

 private:
  struct Found;

  // Runs fn(driver) under listMutex; -4 when the id is not listed.
  template <typename Fn>
  int withSensor(const char* idSensor, Fn fn);
  // Runs fn(driver) with the node pinned and listMutex released.
  template <typename Fn>
  int withPinnedSensor(const char* idSensor, Fn fn);
  SensorNode* findLocked(const char* idSensor) const;
  bool isListed(const char* bus, uint8_t deviceNumber);
  void scanBuses();
  void removeDeparted();
  // Unlinks node (listMutex held) and waits until no host call uses it.
  void unlinkLocked(SensorNode* node, std::unique_lock<std::mutex>& lock);
  static void destroyNode(SensorNode* node);
  // Waits up to 2 s, ending at once when a stop is requested; true (and
  // the request cleared) when one was.
  bool waitForNextScan();
  void requestStop();

  // Where the object is between initialize and finalize. Starting and
  // stopping belong to the one thread that moved the object there, which
  // alone touches poller_ until it moves the object on.
  enum class Lifecycle { kIdle, kStarting, kPolling, kStopping };

  const CaptureFamily& family_;
  SensorNode* deviceList_ = nullptr;
  std::mutex listMutex_;
  std::condition_variable nodeReleased_;
  // Guards lifecycle_ and poller_; held only to read or move them.
  std::mutex lifecycleMutex_;
  Lifecycle lifecycle_ = Lifecycle::kIdle;
  RunnableThread* poller_ = nullptr;
  std::atomic<RdCapStatusCallback> statusCallback_{nullptr};
  // Set by finalize, cleared by the polling thread when it obeys.
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopRequested_ = false;
};
