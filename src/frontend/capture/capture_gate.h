// The capture mutex: held while an application callback runs, so that at
// most one runs at a time. The thread that holds it may take it again (a
// callback may load an image through the "File" device, which calls back
// on the same thread), and a waiter can be told to give up (a sensor being
// stopped from inside a callback must not wait for the caller forever).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ridgel {

class CaptureGate {
 public:
  // Waits until the gate is free or already held by this thread.
  void lock();
  // As lock(), but returns false without the gate as soon as cancelled (or
  // alsoCancelled, when given) is set; whoever sets one calls wakeWaiters().
  bool lockUnlessCancelled(const std::atomic<bool>& cancelled,
                           const std::atomic<bool>* alsoCancelled = nullptr);
  void unlock();
  bool heldByThisThread();
  // Makes every waiter test its cancel flag again.
  void wakeWaiters();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

// Holds the gate for one scope.
class CaptureGateLock {
 public:
  explicit CaptureGateLock(CaptureGate& gate) : gate_(gate) { gate_.lock(); }
  ~CaptureGateLock() { gate_.unlock(); }
  CaptureGateLock(const CaptureGateLock&) = delete;
  CaptureGateLock& operator=(const CaptureGateLock&) = delete;

 private:
  CaptureGate& gate_;
};

}  // namespace ridgel
