// The capture mutex, recursive for its holder and cancellable for waiters.
#include "frontend/capture/capture_gate.h"

namespace ridgel {

void CaptureGate::lock() {
  // A flag that is never set, so the wait ends only once the gate is free, and the false result
  // cannot occur.
  static const std::atomic<bool> kNever{false};
  lockUnlessCancelled(kNever);
}

bool CaptureGate::lockUnlessCancelled(const std::atomic<bool>& cancelled,
                                      const std::atomic<bool>* alsoCancelled) {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  // The holder taking it again only deepens the count; waiting here would wait on itself.
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return true;
  }
  released_.wait(lock, [&] {
    return depth_ == 0 || cancelled.load() || (alsoCancelled != nullptr && alsoCancelled->load());
  });
  // A cancelled waiter still takes the gate if it happens to be free.
  if (depth_ != 0) return false;
  owner_ = self;
  depth_ = 1;
  return true;
}

void CaptureGate::unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the last of nested unlocks frees the gate (two locks need two unlocks); an unlock while
  // it is free does nothing.
  if (depth_ > 0 && --depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_all();
  }
}

bool CaptureGate::heldByThisThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  return depth_ > 0 && owner_ == std::this_thread::get_id();
}

void CaptureGate::wakeWaiters() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_.notify_all();
}

}  // namespace ridgel
