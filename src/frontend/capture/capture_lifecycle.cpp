// The runner, its waiters and the finisher.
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

int CaptureLifecycle::initialize(RdCapStatusCallback status) { return run(Call::kInitialize, status); }

int CaptureLifecycle::finalize() { return run(Call::kFinalize, nullptr); }

int CaptureLifecycle::run(Call call, RdCapStatusCallback status) {
  // Application callbacks run with the capture mutex held.
  const bool inCallback = captureRelayState().gate.heldByThisThread();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (!inCallback) idle_.wait(lock, [&] { return !running_ || runner_ == self; });
  if (running_) return answer(call, status, false);  // the runner does the work

  running_ = true;
  runner_ = self;
  const int result = answer(call, status, true);
  settle(lock);
  return result;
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
    running_ = false;
    idle_.notify_all();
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
        if (startFinisher()) return;
        break;  // left to the next call from an application thread
      }
    }
    if (steps_.empty()) break;
    const Step step = steps_.front();
    steps_.pop_front();
    lock.unlock();
    // Made by the first initialise, while no other call runs.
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
  }
  running_ = false;
  runner_ = std::thread::id();
  idle_.notify_all();
}

bool CaptureLifecycle::startFinisher() {
  const std::thread::id self = std::this_thread::get_id();
  if (finisher_.joinable()) {
    if (finisher_.get_id() == self) return false;
    // An earlier finisher has given up the runner's place and touches
    // nothing any more.
    finisher_.join();
  }
  try {
    finisher_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      try {
        settle(lock);
      } catch (...) {
        // settle gave up the runner's place; nobody is left to tell.
      }
    });
  } catch (const std::system_error&) {
    return false;
  }
  runner_ = finisher_.get_id();
  return true;
}

void CaptureLifecycle::TEST_reset() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !running_; });
  if (finisher_.joinable()) finisher_.join();
  initialized_ = false;
  steps_.clear();
  captureRelayState().statusOpen.store(false);
}

}  // namespace ridgel
