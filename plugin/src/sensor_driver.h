// RdSensorDriver: what every reader driver offers its capture object (start
// and stop capture, presence, information text, option byte, reserved
// operations) and the shape of every capture loop: set up the reader, then
// acquire, decide finger presence, report and pace until capture stops.
#pragma once

#include <usb.h>

#include <atomic>
#include <mutex>

#include "ridgel/ridgel_capture.h"
#include "runnable_thread.h"

class RdSensorDriver : public Runnable {
 public:
  static constexpr int kIdCapacity = 12;    // id and its NUL
  static constexpr int kInfoCapacity = 50;  // information text and its NUL

  // Takes ownership of handle (closed by the destructor). Copies id and info
  // (info may be null). Reads the interface number from the device's first
  // configuration, so the caller holds usbMutex while the device list may be
  // rescanned.
  RdSensorDriver(usb_dev_handle* handle, const char* id, const char* info);
  // Stops a running capture and closes the handle. A concrete driver calls
  // stopCapture() first in its own destructor, while its parts still exist.
  ~RdSensorDriver() override;
  RdSensorDriver(const RdSensorDriver&) = delete;
  RdSensorDriver& operator=(const RdSensorDriver&) = delete;

  // 0; -11 when capturing (or still stopping); -13 when the interface
  // cannot be claimed; -8 when the capture thread cannot start (the
  // interface stays claimed). Either callback may be null.
  int startCapture(RdCapFingerCallback finger, RdSensorImageCallback image, int reserved);
  // 0 once the capture thread has ended and the interface is released (no
  // callback runs after it returns); -12 when not capturing or while another
  // stop is joining the thread; -10 on the capture thread itself (a
  // callback). No lock is held while the thread is joined.
  int stopCapture();
  // Idle: the reader answers a language-list request. Capturing: the loop
  // has not given up on the reader.
  bool isPresent();
  // False only on this driver's own capture thread.
  bool notOnCaptureThread() const;
  // Stores a pointer to the information text (valid for the driver's life).
  virtual int getSensorInfo(const char** text);
  virtual int setSensorOption(unsigned char value);
  virtual int getSensorOption(unsigned char* value);
  // Every reserved operation of the capture interface: not supported.
  int reservedOperation() const { return RD_CAP_NOT_SUPPORTED; }

  const char* sensorId() const { return sensorId_; }
  int interfaceNumber() const { return interfaceNumber_; }
  bool alive() const { return alive_.load(); }
  bool running() const { return running_.load(); }

  // The capture loop (on the capture thread). A driver whose loop does not
  // follow the common shape overrides it and reports through notifyFinger,
  // notifyImage and markReaderLost.
  int run() override;

 protected:
  // One acquisition: the image and whether it shows a finger. pixels stays
  // valid until the next acquisition.
  struct Acquisition {
    bool fingerPresent = false;
    int width = 0;
    int height = 0;
    const unsigned char* pixels = nullptr;
    int resX = 0;
    int resY = 0;
    // The reader is gone: the loop ends with alive cleared.
    bool readerLost = false;
  };

  // Runs in startCapture on the caller's thread, after the interface is
  // claimed and before the capture thread starts; a negative result makes
  // startCapture fail with -1 (the interface stays claimed).
  virtual int prepareCapture() { return 0; }

  // Once-per-capture preparation; a negative result ends the loop with alive
  // cleared.
  virtual int setUpCapture() { return 0; }
  // After a failed set-up, before the loop ends.
  virtual void afterFailedSetUp() {}
  virtual Acquisition acquire() = 0;
  // After the loop, when running was cleared.
  virtual void finishCapture() {}

  usb_dev_handle* usbHandle() const { return usbHandle_; }
  // For drivers that use another interface than interface 0.
  void setInterfaceNumber(int number) { interfaceNumber_ = number; }
  // Sleeps 10 ms five times while running; false once running is clear.
  bool pace() const;
  // The callbacks given to startCapture (a null one is skipped).
  void notifyFinger(int event) const;
  void notifyImage(int width, int height, const unsigned char* pixels, int resX,
                   int resY) const;
  // The loop gives the reader up: the capture object reports it removed.
  void markReaderLost() { alive_.store(false); }

 private:
  void report(const Acquisition& acquisition, bool* fingerOn) const;

  usb_dev_handle* usbHandle_;
  int interfaceNumber_ = 0;
  char sensorId_[kIdCapacity] = {};
  char infoText_[kInfoCapacity] = {};
  unsigned char option_ = 0;
  int reserved_ = 0;
  RdCapFingerCallback fingerCallback_ = nullptr;
  RdSensorImageCallback imageCallback_ = nullptr;
  RunnableThread* captureThread_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> alive_{true};
  // Serialises start and stop between host threads. Never held while the
  // capture thread is joined, nor by the capture thread.
  std::mutex controlMutex_;
  bool stopping_ = false;  // a stop is joining the capture thread
};
