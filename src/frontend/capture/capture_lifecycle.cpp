// The runner, its waiters and the finishers.
#include "frontend/capture/capture_lifecycle.h"

#include <system_error>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/capture_relays.h"

namespace ridgel {

namespace {

// Public return codes of the two calls.
constexpr int kOk = 0;
constexpr int kNotInitialized = -2;
constexpr int kAlreadyInitialized = -113;

}  // namespace

CaptureLifecycle& captureLifecycle() {
  // Never destroyed: a finisher may still run while the process ends.
  static CaptureLifecycle* lifecycle = new CaptureLifecycle();
  return *lifecycle;
}

namespace {

// Set on finisher threads, which never hand the runner's place on.
thread_local bool onFinisher = false;

}  // namespace

int CaptureLifecycle::initialize(RdCapStatusCallback status) { return run(Call::kInitialize, status); }

int CaptureLifecycle::finalize() { return run(Call::kFinalize, nullptr); }

int CaptureLifecycle::run(Call call, RdCapStatusCallback status) {
  // Application callbacks run with the capture mutex held.
  const bool inCallback = captureRelayState().gate.heldByThisThread();
  // Nested in plug-in discovery, a runner on another thread may be waiting
  // for the manager this thread makes: the call cannot wait for it either.
  const bool canWait = !inCallback && !CaptureManager::beingMadeOnThisThread();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (canWait) idle_.wait(lock, [&] { return !running_ || runner_ == self; });
  // The callback may run on an object's own thread, where that object
  // refuses to finalise: the 0 promises the stop only with a finisher
  // ready to do it. Without one the call fails here, having changed
  // nothing.
  if (inCallback && call == Call::kFinalize && initialized_) addReadyFinisher();
  if (running_) return answer(call, status, false);  // the runner does the work

  running_ = true;
  runner_ = self;
  const int result = answer(call, status, true);
  settle(lock);
  return result;
}

bool CaptureLifecycle::awaitQueuedWork() {
  const std::thread::id self = std::this_thread::get_id();
  if (captureRelayState().gate.heldByThisThread()) {
    // A callback cannot wait. While a stop is owed and another thread (a
    // finisher, or an application thread) finalises the objects, a call
    // from it must not reach them as well.
    std::lock_guard<std::mutex> lock(mutex_);
    return !captureRelayState().stopOwed.load() || runner_ == self;
  }
  // Nested in plug-in discovery: a runner on another thread touches no
  // manager until this one is published, and may be waiting for it.
  if (CaptureManager::beingMadeOnThisThread()) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !running_ || runner_ == self; });
  if (running_) return true;  // nested in the runner's own work
  // Work a runner could not finish (an object refusing its finalize again,
  // or no finisher) falls to this call.
  CaptureManager* manager = CaptureManager::instance();
  if (steps_.empty() && (manager == nullptr || !manager->hasRefusedFinalize())) return true;
  running_ = true;
  runner_ = self;
  try {
    settle(lock);
  } catch (...) {
    // The owed work failed and was dropped; settle left the state the
    // objects reached. The call itself goes on.
  }
  return true;
}

int CaptureLifecycle::answer(Call call, RdCapStatusCallback status, bool runs) {
  CaptureRelayState& relays = captureRelayState();
  if (call == Call::kInitialize) {
    // Even an initialise that finds capture initialised makes a new "File"
    // device, unless it is one that cannot wait (nested, or from a
    // callback): that one only answers.
    if (initialized_) {
      if (runs) steps_.push_back({Step::kAddFileDevice, nullptr});
      return kAlreadyInitialized;
    }
    initialized_ = true;
    steps_.push_back({Step::kAddFileDevice, nullptr});
    steps_.push_back({Step::kInitialize, status});
    relays.statusOpen.store(true);
    return kOk;
  }
  if (!initialized_) return kNotInitialized;
  initialized_ = false;
  steps_.push_back({Step::kFinalize, nullptr});
  // Events of objects still stopping are not the application's any more.
  relays.statusOpen.store(false);
  relays.stopOwed.store(true);
  return kOk;
}

void CaptureLifecycle::settle(std::unique_lock<std::mutex>& lock) {
  try {
    doSteps(lock);
  } catch (...) {
    // The work not done is dropped; what the objects reached is the state
    // from now on.
    if (!lock.owns_lock()) lock.lock();
    CaptureManager* manager = CaptureManager::instance();
    initialized_ = manager != nullptr && manager->initialized();
    captureRelayState().statusOpen.store(initialized_);
    steps_.clear();
    updateStopOwed();
    endRunner();
    throw;
  }
}

void CaptureLifecycle::doSteps(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    CaptureManager* manager = CaptureManager::instance();
    // Objects whose finalize was refused on their own thread end before
    // any further work.
    if (manager != nullptr && manager->hasRefusedFinalize()) {
      lock.unlock();
      manager->finalizeRefused();
      lock.lock();
      if (manager->hasRefusedFinalize()) {
        if (handToFinisher()) return;
        break;  // left to the next call from an application thread
      }
      updateStopOwed();
    }
    if (steps_.empty()) break;
    const Step step = steps_.front();
    steps_.pop_front();
    lock.unlock();
    // Made by the first initialise, unless an add on another thread made
    // it first.
    if (step.kind != Step::kFinalize) manager = &CaptureManager::obtain();
    switch (step.kind) {
      case Step::kAddFileDevice:
        manager->addFileDevice();
        break;
      case Step::kInitialize:
        manager->initializeAll(step.status);
        break;
      case Step::kFinalize:
        if (manager != nullptr) manager->finalizeAll();
        break;
    }
    lock.lock();
    if (step.kind == Step::kFinalize) updateStopOwed();
  }
  endRunner();
}

void CaptureLifecycle::updateStopOwed() {
  // Owed while a finalize waits in the queue or an object refused to stop.
  bool owed = false;
  for (const Step& step : steps_) owed = owed || step.kind == Step::kFinalize;
  CaptureManager* manager = CaptureManager::instance();
  owed = owed || (manager != nullptr && manager->hasRefusedFinalize());
  captureRelayState().stopOwed.store(owed);
}

void CaptureLifecycle::endRunner() {
  running_ = false;
  runner_ = std::thread::id();
  releasedFinishers_ += readyFinishers_;
  readyFinishers_ = 0;
  finisherCall_.notify_all();
  idle_.notify_all();
}

void CaptureLifecycle::addReadyFinisher() {
  std::thread([this] {
    onFinisher = true;
    finisherMain();
  }).detach();
  ++readyFinishers_;
  ++liveFinishers_;
}

bool CaptureLifecycle::handToFinisher() {
  if (onFinisher) return false;
  if (readyFinishers_ == 0) {
    try {
      addReadyFinisher();
    } catch (const std::system_error&) {
      return false;
    }
  }
  --readyFinishers_;
  handingOver_ = true;
  // No thread is the runner until the finisher takes the place.
  runner_ = std::thread::id();
  finisherCall_.notify_all();
  return true;
}

void CaptureLifecycle::finisherMain() {
  std::unique_lock<std::mutex> lock(mutex_);
  finisherCall_.wait(lock, [&] { return handingOver_ || releasedFinishers_ > 0; });
  if (handingOver_) {
    handingOver_ = false;
    runner_ = std::this_thread::get_id();
    try {
      settle(lock);
    } catch (...) {
      // settle gave up the runner's place; nobody is left to tell.
    }
  } else {
    --releasedFinishers_;
  }
  --liveFinishers_;
  idle_.notify_all();
}

void CaptureLifecycle::TEST_reset() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !running_ && liveFinishers_ == 0; });
  initialized_ = false;
  steps_.clear();
  captureRelayState().statusOpen.store(false);
  captureRelayState().stopOwed.store(false);
}

}  // namespace ridgel
