// The fake engine context of the front-end tests.
#include "support/fake_context.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace ridgel::test {

namespace {

// Far longer than any rendezvous or gate takes on a loaded machine.
constexpr auto kWaitLimit = std::chrono::seconds(30);

// Engine context whose answers come from the shared FakeEngine switches. It counts its own
// destruction, nested verify calls on one object, and verify calls in progress across all objects.
class FakeContext : public RidgelContextBase {
 public:
  ~FakeContext() override { ++fakeEngine().destroyed; }

  // With initializeRendezvous = 2, the first call raises initializesBegun to 1 and waits. The
  // second raises it to 2 and its notify wakes the first, so both return initializeResult. If the
  // count is never reached within kWaitLimit, the call returns -7.
  int initialize() override {
    FakeEngine& e = fakeEngine();
    // Read once, so the target stays fixed for the whole call.
    const int wanted = e.initializeRendezvous.load();
    if (wanted > 0) {
      std::unique_lock<std::mutex> lock(e.mutex);
      ++e.initializesBegun;
      // Wakes the earlier callers so they check the count again.
      e.changed.notify_all();
      if (!e.changed.wait_for(lock, kWaitLimit, [&] { return e.initializesBegun >= wanted; })) return -7;
    }
    return e.initializeResult.load();
  }
  int extract(const unsigned char*, int, int, int, unsigned char*, int*, int) override {
    // Returns 2 and leaves every output untouched.
    return 2;
  }
  int convertTemplate(const unsigned char*, unsigned char*, int*, int) override { return 0; }

  int verify(const unsigned char*, const unsigned char*, int* score) override {
    FakeEngine& e = fakeEngine();
    ++e.verifyCalls;
    // The compare-and-swap loop raises maxInsideOneContext to mine only when mine is larger. On
    // failure, compare_exchange_weak reloads seen, and the loop ends once seen >= mine or the
    // store succeeds.
    const int mine = ++inside_;
    int seen = e.maxInsideOneContext.load();
    while (mine > seen && !e.maxInsideOneContext.compare_exchange_weak(seen, mine)) {
    }
    int result = 0;
    {
      std::unique_lock<std::mutex> lock(e.mutex);
      ++e.insideNow;
      // peakInside never falls, so the rendezvous stays met after others leave and a late-woken
      // waiter still returns 1.
      e.peakInside = std::max(e.peakInside, e.insideNow.load());
      e.changed.notify_all();
      if (e.rendezvous > 0) {
        // Returns 1 if the peak reached rendezvous before kWaitLimit, and 0 if the wait timed out.
        result = e.changed.wait_for(lock, kWaitLimit, [&] { return e.peakInside >= e.rendezvous; })
                     ? 1
                     : 0;
      }
      // The gate's timeout result is ignored, so a gate that is never released still lets the call
      // through after kWaitLimit.
      if (e.gateVerify) e.changed.wait_for(lock, kWaitLimit, [&] { return e.released; });
      --e.insideNow;
      // Wakes waitInside and any other waiters so they see the call leave.
      e.changed.notify_all();
    }
    --inside_;
    // The throw comes after both counters are lowered, so a failing verify leaves insideNow and
    // inside_ as they were and never writes score.
    if (e.throwInVerify) throw std::runtime_error("fake engine failure");
    *score = 77;
    return result;
  }

  int identifyPrepare(const unsigned char*) override { return 0; }
  // Fixed values (identify score 5, identify parameters 1 and 2, verify parameters 3 and 4) let a
  // test tell which call's values came back.
  int identify(const unsigned char*, int* score) override {
    *score = 5;
    return 0;
  }
  int setIdentifyParameters(int, int) override { return 0; }
  int setVerifyParameters(int, int) override { return 0; }
  int getIdentifyParameters(int* t, int* r) override {
    *t = 1;
    *r = 2;
    return 0;
  }
  int getVerifyParameters(int* t, int* r) override {
    *t = 3;
    *r = 4;
    return 0;
  }
  int reserved12() override { return 0; }
  int startEnroll() override { return 0; }
  int enroll(const unsigned char*, int, int, int, unsigned char*, int*, int*, int) override {
    return 0;
  }

 private:
  // Counts verify calls inside this one object, unlike insideNow, which is shared by every
  // context.
  std::atomic<int> inside_{0};
};

}  // namespace

// The atomics are cleared without the lock; the fields guarded by mutex are cleared under it.
void FakeEngine::reset() {
  initializeResult = 0;
  throwInVerify = false;
  destroyed = 0;
  verifyCalls = 0;
  insideNow = 0;
  maxInsideOneContext = 0;
  gateVerify = false;
  rendezvous = 0;
  initializeRendezvous = 0;
  std::lock_guard<std::mutex> lock(mutex);
  initializesBegun = 0;
  released = false;
  peakInside = 0;
}

void FakeEngine::release() {
  std::lock_guard<std::mutex> lock(mutex);
  // Stays true until reset(), so verify calls gated later pass at once.
  released = true;
  changed.notify_all();
}

bool FakeEngine::waitInside(int n) {
  std::unique_lock<std::mutex> lock(mutex);
  // True as soon as insideNow reaches n, and false once kWaitLimit passes.
  return changed.wait_for(lock, kWaitLimit, [&] { return insideNow >= n; });
}

FakeEngine& fakeEngine() {
  // One engine shared by every context, created on first use; C++ makes this initialisation
  // thread-safe.
  static FakeEngine engine;
  return engine;
}

std::unique_ptr<RidgelContextBase> makeFakeContext() {
  // Each call returns a new context, whose destruction raises fakeEngine().destroyed.
  return std::make_unique<FakeContext>();
}

}  // namespace ridgel::test
