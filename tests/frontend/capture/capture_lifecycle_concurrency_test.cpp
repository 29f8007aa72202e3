// RdCapInitialize and RdCapFinalize from several application threads at
// once, while a capture object's own thread reports events whose callbacks
// call the same two functions: every call ends, each object is initialised
// and finalised exactly once per successful call, and the answers are
// those of the calls made one after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/fake_capture.h"
#include "ridgel/ridgel.h"
#include "support/test_data.h"

namespace ridgel {
namespace {

using test::FakeCapture;
using test::kSanitizerBuild;

constexpr int kThreads = 4;
constexpr int kRounds = kSanitizerBuild ? 100 : 300;

// A capture object with a polling thread of its own, as the readers'
// objects have: initialize starts it, finalize joins it, and both refuse
// on that thread (-7, -10). The thread reports its sensor again and again.
class PollingCapture : public CaptureObjectBase {
 public:
  ~PollingCapture() override { stop(); }

  int startCapture(const char*, RdCapFingerCallback, RdSensorImageCallback, int) override { return 0; }
  int stopCapture(const char*) override { return 0; }
  // The host calls these two one at a time.
  int initialize(RdCapStatusCallback status) override {
    if (thread_.joinable()) return RD_CAP_ALREADY_INITIALIZED;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, status] {
      onPollingThread = true;
      while (!stop_) {
        status("Poll1", RD_SENSOR_PLUG);
        std::this_thread::yield();
      }
    });
    return 0;
  }
  int finalize() override {
    if (onPollingThread) return RD_CAP_FROM_CAPTURE_THREAD;
    if (!thread_.joinable()) return RD_CAP_NOT_INITIALIZED;
    stop();
    return 0;
  }
  const char* getName() override { return "Poll"; }

  bool running() const { return running_; }

 private:
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    running_ = false;
  }

  static thread_local bool onPollingThread;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::thread thread_;
};

thread_local bool PollingCapture::onPollingThread = false;

// Successful calls, from the application threads and from callbacks.
std::atomic<int> initialized{0};
std::atomic<int> finalized{0};
std::atomic<int> unexpectedAnswers{0};

void countInitialize(int result) {
  if (result == 0) {
    ++initialized;
  } else if (result != RD_ERROR_UNEXPECTED) {
    ++unexpectedAnswers;
  }
}

void countFinalize(int result) {
  if (result == 0) {
    ++finalized;
  } else if (result != RD_ERROR_NOT_INITIALIZED) {
    ++unexpectedAnswers;
  }
}

// Runs on the polling thread, which a finalize on another thread may be
// joining: the calls made here must answer rather than wait.
void statusCallingBack(const char* id, int) {
  static thread_local int calls = 0;
  if (std::strcmp(id, "Poll1") != 0) return;
  if (++calls % 2 == 0) {
    countFinalize(RdCapFinalize());
  } else {
    countInitialize(RdCapInitialize(statusCallingBack));
  }
}

class CaptureLifecycleConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureManager::TEST_discard();
    initialized = finalized = unexpectedAnswers = 0;
  }
  void TearDown() override { CaptureManager::TEST_discard(); }

  // Every thread initialises and finalises, round after round.
  static void race(RdCapStatusCallback status) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([status] {
        for (int round = 0; round < kRounds; ++round) {
          countInitialize(RdCapInitialize(status));
          countFinalize(RdCapFinalize());
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }

  // With capture finalised at the end: the counts of calls made one after
  // the other, each reaching the object once.
  static void expectCallsInTurn(const FakeCapture& fake) {
    EXPECT_EQ(unexpectedAnswers.load(), 0);
    EXPECT_GT(initialized.load(), 0);
    EXPECT_EQ(initialized.load(), finalized.load());
    EXPECT_EQ(fake.initializeCalls, initialized.load());
    EXPECT_EQ(fake.finalizeCalls, finalized.load());
    EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
  }
};

TEST_F(CaptureLifecycleConcurrency, ThreadsInitializeAndFinalizeAtOnce) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  race(nullptr);
  countFinalize(RdCapFinalize());  // whichever call came last
  expectCallsInTurn(fake);
}

TEST_F(CaptureLifecycleConcurrency, CallbacksCallBackWhileOtherThreadsFinalize) {
  FakeCapture fake("Fake");
  PollingCapture polling;
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&polling), 0);
  race(statusCallingBack);
  // A finalize from inside a callback leaves the polling thread running (it
  // cannot join itself), and its callbacks initialise again: finalize until
  // a call from outside has joined it.
  while (polling.running()) {
    countFinalize(RdCapFinalize());
    std::this_thread::yield();
  }
  expectCallsInTurn(fake);
}

}  // namespace
}  // namespace ridgel
