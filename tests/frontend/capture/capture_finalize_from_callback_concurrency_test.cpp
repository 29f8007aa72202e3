// RdCapFinalize from a finger callback on a capture object's own thread,
// through the exports: once that callback has returned no callback starts
// until capture is initialised again; when no thread can be made for the
// stop the call answers an error and leaves capture initialised; and no
// thread of the library is left for someone to join.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/polling_capture.h"
#include "frontend/capture/thread_watch.h"
#include "ridgel/ridgel.h"
#include "support/wait_until.h"

namespace ridgel {
namespace {

using test::PollingCapture;

constexpr int kRounds = 10;
constexpr std::chrono::milliseconds kEventPause{1};

using test::waitUntil;

// The next finger callback finalises (with thread creation refused on its
// thread when refuseThreads is set); answer stays 1 until it has.
std::atomic<bool> finalizeArmed{false};
std::atomic<bool> refuseThreads{false};
std::atomic<int> answer{1};
// Set by the finalizing callback as the last thing before it returns; no
// other callback can start before it has returned.
std::atomic<bool> finalizeReturned{false};
std::atomic<int> callbacksAfterReturn{0};
std::atomic<int> statusEvents{0};
std::atomic<int> captureEvents{0};

void noteCallback() {
  if (finalizeReturned.load()) ++callbacksAfterReturn;
}

void countingStatus(const char*, int) {
  noteCallback();
  ++statusEvents;
}

void countingImage(const char*, int, int, const unsigned char*, int) {
  noteCallback();
  ++captureEvents;
}

void finalizingFinger(const char*, int) {
  noteCallback();
  ++captureEvents;
  if (!finalizeArmed.exchange(false)) return;
  test::refuseThreadCreation(refuseThreads.load());
  const int result = RdCapFinalize();
  test::refuseThreadCreation(false);
  answer = result;
  finalizeReturned = true;
}

class FinalizeFromCallback : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureManager::TEST_discard();
    ASSERT_EQ(RdCapAddPlugin(&polling_), 0);
  }
  void TearDown() override { CaptureManager::TEST_discard(); }

  // Initialises, waits for the object's first report, starts its sensor and
  // has the next finger callback finalise; false when it never did.
  bool finalizeFromCallback(bool refuse) {
    finalizeReturned = false;
    callbacksAfterReturn = 0;
    statusEvents = 0;
    answer = 1;
    refuseThreads = refuse;
    if (RdCapInitialize(countingStatus) != 0) return false;
    if (!waitUntil([] { return statusEvents.load() > 0; })) return false;
    if (RdCapStartCapture("Poll1", finalizingFinger, countingImage) != 0) return false;
    finalizeArmed = true;
    return waitUntil([] { return finalizeReturned.load(); });
  }

  bool objectStops() {
    return waitUntil([this] { return polling_.liveThreads() == 0; });
  }

  PollingCapture polling_{kEventPause};
};

TEST_F(FinalizeFromCallback, NoCallbackStartsOnceTheCallbackReturnedUntilInitializedAgain) {
  int late = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(finalizeFromCallback(false)) << "round " << round;
    EXPECT_EQ(answer.load(), 0);
    ASSERT_TRUE(objectStops()) << "round " << round << ": the object's threads never ended";
    EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
    // Nothing more can come from a stopped object.
    late += callbacksAfterReturn.load();
    EXPECT_EQ(callbacksAfterReturn.load(), 0) << "round " << round;
  }
  std::printf("callbacks started after the finalizing callback returned: %d in %d rounds\n", late,
              kRounds);
  // Each round after the first was started again by RdCapInitialize.
  EXPECT_EQ(polling_.initializeCalls(), kRounds);
  EXPECT_EQ(polling_.finalizeCalls(), kRounds);
  EXPECT_EQ(polling_.refusals(), 0);
}

TEST_F(FinalizeFromCallback, NoThreadForTheStopAnswersAnErrorAndCaptureGoesOn) {
  ASSERT_TRUE(finalizeFromCallback(true));
  EXPECT_EQ(answer.load(), RD_ERROR_UNEXPECTED);
  // Still initialised: the object reports and captures as before.
  const int status = statusEvents.load();
  const int capture = captureEvents.load();
  EXPECT_TRUE(waitUntil([&] { return statusEvents.load() > status && captureEvents.load() > capture; }));
  EXPECT_EQ(polling_.finalizeCalls(), 0);

  // An application thread's finalize stops it.
  EXPECT_EQ(RdCapFinalize(), 0);
  EXPECT_EQ(polling_.liveThreads(), 0);
  EXPECT_EQ(polling_.finalizeCalls(), 1);
  EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);

  // And capture starts again.
  ASSERT_TRUE(finalizeFromCallback(false));
  EXPECT_EQ(answer.load(), 0);
  EXPECT_TRUE(objectStops());
  EXPECT_EQ(polling_.initializeCalls(), 2);
  EXPECT_EQ(polling_.refusals(), 0);
}

TEST_F(FinalizeFromCallback, LeavesNoThreadUnjoinedWithoutALaterCall) {
  const test::ThreadWatch watch;
  ASSERT_TRUE(finalizeFromCallback(false));
  EXPECT_EQ(answer.load(), 0);
  ASSERT_TRUE(objectStops());
  EXPECT_TRUE(waitUntil([&] { return watch.unjoined() == 0; }))
      << watch.unjoined() << " threads neither joined nor detached";
}

}  // namespace
}  // namespace ridgel
