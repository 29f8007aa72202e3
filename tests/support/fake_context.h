// A fake engine context for the front-end tests: records the calls it gets
// and lets a test hold a call open, make it throw, or fail initialisation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "frontend/context/context_table.h"

namespace ridgel::test {

// Shared switches and counters of every FakeContext; reset() between tests.
struct FakeEngine {
  std::atomic<int> initializeResult{0};
  std::atomic<bool> throwInVerify{false};
  std::atomic<int> destroyed{0};
  std::atomic<int> verifyCalls{0};

  // Calls inside verify at this moment, per context and overall.
  std::atomic<int> insideNow{0};
  std::atomic<int> maxInsideOneContext{0};

  // When gateVerify is set, verify waits until release() (or 5 s).
  std::atomic<bool> gateVerify{false};
  // When rendezvous > 0, verify waits until that many verifies are inside
  // at once (or 5 s) and returns 1 only if they were.
  std::atomic<int> rendezvous{0};
  // When initializeRendezvous > 0, initialize waits until that many
  // initializes have begun (or 30 s) and fails with -7 if they never did.
  std::atomic<int> initializeRendezvous{0};

  void reset();
  void release();
  // Waits until n verifies are inside at once; false after 5 s.
  bool waitInside(int n);

  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int peakInside = 0;  // most verifies inside at once, under mutex
  int initializesBegun = 0;  // under mutex
};

FakeEngine& fakeEngine();

// The ContextFactory that makes FakeContext objects.
std::unique_ptr<RidgelContextBase> makeFakeContext();

}  // namespace ridgel::test
