// The lock that RdCapInitialize and RdCapFinalize hold from start to end, so
// that two application threads never initialise or finalise the capture
// objects at the same time: one waits for the other.
//
// Inside an application callback the lock is only tried. Its holder may be
// joining the very thread the callback runs on, or waiting for the capture
// mutex that the callback holds; waiting there could never end. A caller
// that does not get it answers as if the two calls had come one after the
// other: RdCapInitialize as already initialised, RdCapFinalize as not
// initialised. The thread that holds the lock may take it again: the
// objects it initialises report to callbacks on that thread, which may call
// either function.
#pragma once

namespace ridgel {

class CaptureLifecycleLock {
 public:
  CaptureLifecycleLock();
  ~CaptureLifecycleLock();
  CaptureLifecycleLock(const CaptureLifecycleLock&) = delete;
  CaptureLifecycleLock& operator=(const CaptureLifecycleLock&) = delete;

  // False when tried inside a callback while another thread held it.
  explicit operator bool() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace ridgel
