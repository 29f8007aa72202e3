// usbMutex: the plug-in's one process-wide USB lock. Every bus scan holds it
// (libusb 0.1 frees the nodes of departed devices on a rescan), and so do the
// transfer blocks of the capture loops that share the bus with a scan.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class UsbMutex {
 public:
  void lock() {
    mutex_.lock();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  // True when the calling thread holds the lock (for checks and tests).
  bool heldByCaller() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

extern UsbMutex usbMutex;

// Calls usb_set_debug(0) and usb_init() once for the process, under usbMutex.
void usbInitOnce();
