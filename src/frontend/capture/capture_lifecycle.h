// RdCapInitialize and RdCapFinalize, answered as if every call came one
// after the other.
//
// Each call is answered at once from the state that the calls answered
// before it leave (initialised or not), and the work it owes is queued;
// one thread at a time, the runner, does the queued work in order. An
// application thread waits for the runner to finish before its call is
// answered. A call that cannot wait answers as if it came after the
// runner's and leaves its work to the runner, which does it before it
// ends. Such calls come from inside an application callback while another
// thread runs (that thread may be joining the callback's thread, or
// waiting for the capture mutex the callback holds), and nested on the
// runner's own thread (from a callback that the objects it initialises
// call on that thread), and from a plug-in while discovery runs (a runner
// on another thread may be waiting for the manager being made).
//
// A capture object refuses to finalise on its own threads. A finalize from
// inside a callback, which may run on such a thread, therefore makes a
// finisher thread ready before it answers 0: should an object refuse, the
// finisher takes over as runner and finalises the object once the callback
// has returned and its thread can be joined. Unused finishers are let go
// when the runner ends; every finisher is detached, so none is left for
// anyone to join.
//
// The other capture exports (start, stop, add, load) wait as well, on
// application threads, until the runner has done every answered call's
// work; so a call that has answered has done its work as far as the
// application's later calls can tell, even when a finisher does it.
//
// From a finalize's answer until the objects it finalises have stopped,
// the relays drop every event (see CaptureRelayState::stopOwed).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "ridgel/ridgel_capture.h"

namespace ridgel {

class CaptureLifecycle {
 public:
  CaptureLifecycle() = default;
  CaptureLifecycle(const CaptureLifecycle&) = delete;
  CaptureLifecycle& operator=(const CaptureLifecycle&) = delete;

  // The public answers: 0, or -113 when already initialised.
  int initialize(RdCapStatusCallback status);
  // 0, or -2 when not initialised. Throws std::system_error, with nothing
  // changed, when a finalize from inside a callback cannot make its
  // finisher.
  int finalize();

  // Before an export touches the registry, the "File" device or the
  // callback table: waits until no runner is left and does any work left
  // for the next application call. Returns at once inside an application
  // callback and on the runner's own thread. False only inside a callback
  // while a stop is owed and the runner, if any, is another thread: a call
  // that would reach a capture object then answers RD_ERROR_WRONG_STATE
  // instead of racing that object's finalize.
  bool awaitQueuedWork();

  // Tests only: waits until no runner and no finisher is left, then forgets
  // every answer, as if no capture call had been made.
  void TEST_reset();

 private:
  enum class Call { kInitialize, kFinalize };
  // Work owed by answered calls.
  struct Step {
    enum Kind { kAddFileDevice, kInitialize, kFinalize } kind;
    RdCapStatusCallback status;
  };

  int run(Call call, RdCapStatusCallback status);
  // The answer from the state the earlier answers leave; records the new
  // state and queues the work. mutex_ held.
  int answer(Call call, RdCapStatusCallback status, bool runs);
  // The runner's loop: does the queued work, then gives up the runner's
  // place (or hands it to a finisher).
  void settle(std::unique_lock<std::mutex>& lock);
  void doSteps(std::unique_lock<std::mutex>& lock);
  // Tells the relays whether a stop is still owed. mutex_ held, on the
  // runner.
  void updateStopOwed();
  // Gives up the runner's place and lets the ready finishers go. mutex_
  // held.
  void endRunner();

  // Makes one more ready finisher; throws std::system_error when no thread
  // can be made. mutex_ held.
  void addReadyFinisher();
  // Hands the runner's place to a ready finisher, making one when none is
  // ready; false when none can be made (or this is a finisher). mutex_
  // held.
  bool handToFinisher();
  // A finisher's life: waits until it is handed the runner's place or let
  // go.
  void finisherMain();

  std::mutex mutex_;
  std::condition_variable idle_;
  bool running_ = false;
  std::thread::id runner_;
  // The state the answered calls leave.
  bool initialized_ = false;
  std::deque<Step> steps_;
  // Finisher threads: those waiting to be handed the runner's place or let
  // go, whether one is being handed it, how many are let go and have not
  // yet noticed, and those not yet ended.
  std::condition_variable finisherCall_;
  int readyFinishers_ = 0;
  bool handingOver_ = false;
  int releasedFinishers_ = 0;
  int liveFinishers_ = 0;
};

// The process's lifecycle; never destroyed.
CaptureLifecycle& captureLifecycle();

}  // namespace ridgel
