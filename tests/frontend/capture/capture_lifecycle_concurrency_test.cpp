// RdCapInitialize and RdCapFinalize called from application threads, from
// callbacks on a capture object's own threads and nested inside each
// other: every answer is one that some one-after-the-other order of the
// calls gives, the objects are initialised and finalised once per
// successful call, and the application can always stop capture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/fake_capture.h"
#include "frontend/capture/polling_capture.h"
#include "ridgel/ridgel.h"
#include "support/lifecycle_order.h"
#include "support/test_data.h"
#include "support/wait_until.h"

namespace ridgel {
namespace {

using test::FakeCapture;
using test::kSanitizerBuild;
using test::PollingCapture;

constexpr int kThreads = 4;
constexpr int kRounds = kSanitizerBuild ? 100 : 300;

using test::waitUntil;

// RdCapInitialize and RdCapFinalize, logged.
class CaptureCalls {
 public:
  int initialize(RdCapStatusCallback status) {
    return log_.log(true, [status] { return RdCapInitialize(status); });
  }
  int finalize() {
    return log_.log(false, [] { return RdCapFinalize(); });
  }
  int successes(bool initialize) { return log_.successes(initialize); }
  // Empty when some one-after-the-other order gives every answer.
  std::string orderFault() {
    return test::orderFault(log_.calls(), {RD_ERROR_UNEXPECTED, RD_ERROR_NOT_INITIALIZED});
  }

 private:
  test::LifecycleLog log_;
};

CaptureCalls* captureCalls = nullptr;
void resetCallbackState();

class CaptureLifecycleConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureManager::TEST_discard();
    captureCalls = &calls_;
    resetCallbackState();
  }
  void TearDown() override {
    CaptureManager::TEST_discard();
    captureCalls = nullptr;
  }

  // Every thread initialises and finalises, round after round; then one
  // finalize from this thread, after which nothing may run.
  void race(RdCapStatusCallback status) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([this, status] {
        for (int round = 0; round < kRounds; ++round) {
          calls_.initialize(status);
          calls_.finalize();
        }
      });
    }
    for (std::thread& t : threads) t.join();
    calls_.finalize();
    EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
  }

  void expectObjectCallsMatchAnswers(int initializeCalls, int finalizeCalls) {
    EXPECT_EQ(calls_.orderFault(), "");
    EXPECT_GT(calls_.successes(true), 0);
    EXPECT_EQ(initializeCalls, calls_.successes(true));
    EXPECT_EQ(finalizeCalls, calls_.successes(false));
  }

  CaptureCalls calls_;
};

TEST_F(CaptureLifecycleConcurrency, ThreadsInitializeAndFinalizeAtOnce) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  race(nullptr);
  expectObjectCallsMatchAnswers(fake.initializeCalls, fake.finalizeCalls);
}

// On the polling thread, which a finalize on another thread may be
// joining: initialises and finalises in turn.
void statusCallingBack(const char* id, int) {
  static thread_local int calls = 0;
  if (std::strcmp(id, "Poll1") != 0) return;
  if (++calls % 2 == 0) {
    captureCalls->finalize();
  } else {
    captureCalls->initialize(statusCallingBack);
  }
}

TEST_F(CaptureLifecycleConcurrency, CallbacksCallBackWhileOtherThreadsInitializeAndFinalize) {
  FakeCapture fake("Fake");
  PollingCapture polling;
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&polling), 0);
  race(statusCallingBack);
  EXPECT_EQ(polling.liveThreads(), 0) << "the polling thread outlived the last finalize";
  expectObjectCallsMatchAnswers(fake.initializeCalls, fake.finalizeCalls);
  EXPECT_EQ(polling.initializeCalls(), fake.initializeCalls);
  EXPECT_EQ(polling.finalizeCalls(), fake.finalizeCalls);
  EXPECT_EQ(polling.refusals(), 0) << "the object was initialised or finalised twice";
}

// A finalize from a callback on one of the object's own threads; 1 while
// no answer came.
std::atomic<bool> finalizeFromStatus{false};
std::atomic<bool> finalizeFromImage{false};
std::atomic<int> callbackAnswer{1};
std::atomic<int> statusAfterAnswer{0};
std::atomic<int> freshPlugEvents{0};

void pollingStatus(const char* id, int) {
  if (std::strcmp(id, "Poll1") != 0) return;
  ++freshPlugEvents;
  if (callbackAnswer.load() != 1) ++statusAfterAnswer;
  if (finalizeFromStatus.exchange(false)) callbackAnswer = captureCalls->finalize();
}

void pollingFinger(const char*, int) {}
void finalizingImage(const char*, int, int, const unsigned char*, int) {
  if (finalizeFromImage.exchange(false)) callbackAnswer = captureCalls->finalize();
}

struct OwnThreadCase {
  const char* name;
  bool fromCaptureThread;  // else from the polling thread's status event
};

class FinalizeOnOwnThread : public CaptureLifecycleConcurrency,
                            public ::testing::WithParamInterface<OwnThreadCase> {};

TEST_P(FinalizeOnOwnThread, EndsTheObjectsThreadsOnceTheCallbackReturns) {
  const OwnThreadCase& c = GetParam();
  PollingCapture polling;
  ASSERT_EQ(RdCapAddPlugin(&polling), 0);
  finalizeFromStatus = !c.fromCaptureThread;
  ASSERT_EQ(calls_.initialize(pollingStatus), 0);
  if (c.fromCaptureThread) {
    ASSERT_EQ(RdCapStartCapture("Poll1", pollingFinger, finalizingImage), 0);
    finalizeFromImage = true;
  }
  ASSERT_TRUE(waitUntil([] { return callbackAnswer.load() != 1; })) << "the callback never finalised";
  EXPECT_EQ(callbackAnswer.load(), 0);

  // An application thread's finalize comes after it and waits for the
  // object's threads.
  EXPECT_EQ(calls_.finalize(), RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(polling.liveThreads(), 0) << "the object's threads outlived RdCapFinalize";
  EXPECT_EQ(statusAfterAnswer.load(), 0) << "status events arrived after the finalize";
  EXPECT_EQ(polling.finalizeCalls(), 1);

  // Initialised again, the object starts afresh.
  freshPlugEvents = 0;
  EXPECT_EQ(calls_.initialize(pollingStatus), 0);
  EXPECT_EQ(polling.initializeCalls(), 2);
  EXPECT_TRUE(waitUntil([] { return freshPlugEvents.load() > 0; })) << "no plug event after initialising";
  EXPECT_EQ(calls_.finalize(), 0);
  EXPECT_EQ(polling.liveThreads(), 0);
  EXPECT_EQ(polling.refusals(), 0);
  EXPECT_EQ(calls_.orderFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Callbacks, FinalizeOnOwnThread,
                         ::testing::Values(OwnThreadCase{"StatusOnPollingThread", false},
                                           OwnThreadCase{"ImageOnCaptureThread", true}),
                         [](const ::testing::TestParamInfo<OwnThreadCase>& info) {
                           return std::string(info.param.name);
                         });

// Nested calls from the plug events that RdCapInitialize's own thread
// reports while it initialises ("File", then "Zulu").
std::thread::id outerThread;
bool nestedFinalize = false;
std::vector<int> nestedAnswers;
int filePlugEvents = 0;

void nestingStatus(const char* id, int event) {
  if (event != RD_SENSOR_PLUG || std::this_thread::get_id() != outerThread) return;
  if (std::strcmp(id, "File") == 0) ++filePlugEvents;
  nestedAnswers.push_back(nestedFinalize ? captureCalls->finalize()
                                         : captureCalls->initialize(nestingStatus));
}

struct NestedCase {
  const char* name;
  bool finalize;
  std::vector<int> nestedAnswers;
  int finalizeAfterwards;  // what a finalize after the outer call answers
};

class NestedCall : public CaptureLifecycleConcurrency,
                   public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedCall, AnswersAsIfItCameAfterTheOuterCall) {
  const NestedCase& c = GetParam();
  FakeCapture zulu("Zulu");
  ASSERT_EQ(RdCapAddPlugin(&zulu), 0);
  outerThread = std::this_thread::get_id();
  nestedFinalize = c.finalize;
  nestedAnswers.clear();
  filePlugEvents = 0;

  EXPECT_EQ(calls_.initialize(nestingStatus), 0);
  EXPECT_EQ(nestedAnswers, c.nestedAnswers);
  EXPECT_EQ(filePlugEvents, 1);
  EXPECT_EQ(zulu.initializeCalls, 1) << "nothing is initialised twice";
  EXPECT_EQ(zulu.finalizeCalls, c.finalize ? 1 : 0) << "a nested finalize is done when the outer call returns";
  EXPECT_EQ(calls_.finalize(), c.finalizeAfterwards);
  EXPECT_EQ(calls_.orderFault(), "");
}

INSTANTIATE_TEST_SUITE_P(
    OnTheInitializingThread, NestedCall,
    ::testing::Values(
        // Both plug events initialise again: each is refused, no recursion.
        NestedCase{"Initialize", false, {RD_ERROR_UNEXPECTED, RD_ERROR_UNEXPECTED}, 0},
        // The "File" event finalises; "Zulu", initialised after it, reports
        // to no one any more.
        NestedCase{"Finalize", true, {0}, RD_ERROR_NOT_INITIALIZED}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

// While the image callback runs, another thread initialises a manager that
// is still initialised: its new "File" device's plug event waits for the
// callback to end. The callback finalises meanwhile.
std::atomic<bool> raceArmed{false};
std::atomic<int> otherThreadAnswer{1};
std::thread otherThread;

void imageFinalizingWhileAnotherThreadInitializes(const char*, int, int, const unsigned char*, int) {
  if (!raceArmed.exchange(false)) return;
  otherThread = std::thread([] { otherThreadAnswer = captureCalls->initialize(pollingStatus); });
  // Usually long enough for the other call to reach the plug event; the
  // answers are checked for either order.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  callbackAnswer = captureCalls->finalize();
}

TEST_F(CaptureLifecycleConcurrency, FinalizeFromACallbackWhileAnotherThreadInitializesAnswersInTurn) {
  PollingCapture polling;
  ASSERT_EQ(RdCapAddPlugin(&polling), 0);
  ASSERT_EQ(calls_.initialize(pollingStatus), 0);
  ASSERT_EQ(RdCapStartCapture("Poll1", pollingFinger, imageFinalizingWhileAnotherThreadInitializes), 0);
  raceArmed = true;
  ASSERT_TRUE(waitUntil([] { return callbackAnswer.load() != 1 && otherThreadAnswer.load() != 1; }))
      << "the callback's finalize or the other thread's initialise never answered";
  otherThread.join();
  ASSERT_EQ(callbackAnswer.load(), 0);
  // Initialise then finalize, or finalize then initialise.
  const bool initializedLast = otherThreadAnswer.load() == 0;
  EXPECT_EQ(otherThreadAnswer.load(), initializedLast ? 0 : RD_ERROR_UNEXPECTED);
  EXPECT_EQ(calls_.finalize(), initializedLast ? 0 : RD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(polling.liveThreads(), 0);
  EXPECT_EQ(polling.refusals(), 0);
  EXPECT_EQ(calls_.orderFault(), "");
}

void resetCallbackState() {
  finalizeFromStatus = false;
  finalizeFromImage = false;
  callbackAnswer = 1;
  statusAfterAnswer = 0;
  raceArmed = false;
  otherThreadAnswer = 1;
}

}  // namespace
}  // namespace ridgel
