// Relays called from several capture threads at once: application callbacks
// never overlap, callbacks may call the capture exports, and a sensor can be
// stopped from inside a callback without deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_manager.h"
#include "frontend/capture/capture_relays.h"
#include "frontend/capture/fake_capture.h"
#include "ridgel/ridgel.h"

namespace ridgel {
namespace {

using test::FakeCapture;

std::atomic<int> inside{0};
std::atomic<int> overlaps{0};
std::atomic<int> fingerCalls{0};
std::atomic<int> imageCalls{0};
std::atomic<int> nestedStarts{0};

void enter() {
  if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
  std::this_thread::yield();
}
void leave() { inside.fetch_sub(1); }

void countingFinger(const char*, int) {
  enter();
  fingerCalls.fetch_add(1);
  leave();
}
void countingImage(const char*, int w, int h, const unsigned char* raw, int) {
  enter();
  unsigned sum = 0;
  for (int i = 0; i < w * h; ++i) sum += raw[i];
  EXPECT_EQ(sum, static_cast<unsigned>(w * h));
  imageCalls.fetch_add(1);
  leave();
}
// Restarts its own sensor from inside the callback (replacing the callbacks
// with the same ones) while other threads deliver.
void restartingFinger(const char* id, int event) {
  countingFinger(id, event);
  if (event == RD_FINGER_DOWN && RdCapStartCapture(id, restartingFinger, countingImage) == 0) {
    nestedStarts.fetch_add(1);
  }
}

class CaptureConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureManager::TEST_discard();
    inside = overlaps = fingerCalls = imageCalls = nestedStarts = 0;
  }
  void TearDown() override { CaptureManager::TEST_discard(); }
};

TEST_F(CaptureConcurrency, FourThreadsOfEventsNeverRunTwoCallbacksAtOnce) {
  FakeCapture fake("Fake");
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  const char* ids[] = {"Fake0", "Fake1", "Fake2", "Fake3"};
  for (const char* id : ids) ASSERT_EQ(RdCapStartCapture(id, restartingFinger, countingImage), 0);
  std::vector<std::thread> threads;
  for (const char* id : ids) {
    threads.emplace_back([&fake, id] {
      std::vector<unsigned char> pixels(64, 1);
      for (int i = 0; i < 200; ++i) fake.touch(id, 8, 8, pixels.data());
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(fingerCalls.load(), 4 * 200 * 2);
  EXPECT_EQ(imageCalls.load(), 4 * 200);
  EXPECT_EQ(nestedStarts.load(), 4 * 200);
}

// A capture object with one capture thread per started sensor; stopping
// joins the thread, as the readers' drivers do.
class ThreadedCapture : public FakeCapture {
 public:
  ThreadedCapture() : FakeCapture("Thrd") {}
  ~ThreadedCapture() override { stopCapture(nullptr); }

  // The capture thread sends finger events until stopped; with holdBack it
  // waits until stopCapture begins and then sends one event.
  bool holdBack = false;

  int startCapture(const char* id, RdCapFingerCallback f, RdSensorImageCallback i, int r) override {
    FakeCapture::startCapture(id, f, i, r);
    stop_ = false;
    const std::string sensor = id;
    thread_ = std::thread([this, sensor] {
      if (holdBack) {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_.wait(lock, [this] { return stop_.load(); });
        lock.unlock();
        finger(sensor.c_str(), RD_FINGER_DOWN);
        return;
      }
      while (!stop_) finger(sensor.c_str(), RD_FINGER_DOWN);
    });
    return 0;
  }
  // Releasing every sensor joins the capture thread too.
  int finalize() override { return stopCapture(nullptr); }
  int stopCapture(const char*) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    stopping_.notify_all();
    if (thread_.joinable()) thread_.join();
    return 0;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable stopping_;
  std::thread thread_;
};

// Returns once a relay of the sensor "Thrd1" waits for the running callback
// (a failure if none does within a time no loaded machine needs).
void waitUntilThreadedSensorWaits() {
  SensorCallbacks unused;
  const int entry = captureRelayState().sensors.find("Thrd1", &unused);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (captureRelayState().sensors.waiting(entry).load() == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the sensor thread never waited for the running callback";
      return;
    }
    std::this_thread::yield();
  }
}

std::atomic<int> stopResult{1};
std::atomic<bool> waitForRelay{false};

// The application callback of the "Fake" sensor stops the threaded sensor.
void stoppingFinger(const char*, int) {
  if (waitForRelay) waitUntilThreadedSensorWaits();
  stopResult = RdCapStopCapture("Thrd1");
}

TEST_F(CaptureConcurrency, StopFromACallbackWhileTheSensorWaitsGivesWrongState) {
  FakeCapture fake("Fake");
  ThreadedCapture threaded;
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&threaded), 0);
  ASSERT_EQ(RdCapStartCapture("Fake1", stoppingFinger, countingImage), 0);
  ASSERT_EQ(RdCapStartCapture("Thrd1", countingFinger, countingImage), 0);
  waitForRelay = true;
  fake.finger("Fake1", RD_FINGER_DOWN);
  EXPECT_EQ(stopResult.load(), RD_ERROR_WRONG_STATE);
  EXPECT_EQ(RdCapStopCapture("Thrd1"), 0);  // from outside any callback
}

TEST_F(CaptureConcurrency, StopFromACallbackDropsAnEventThatArrivesMeanwhile) {
  FakeCapture fake("Fake");
  ThreadedCapture threaded;
  threaded.holdBack = true;
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&threaded), 0);
  ASSERT_EQ(RdCapStartCapture("Fake1", stoppingFinger, countingImage), 0);
  ASSERT_EQ(RdCapStartCapture("Thrd1", countingFinger, countingImage), 0);
  waitForRelay = false;
  fake.finger("Fake1", RD_FINGER_DOWN);
  EXPECT_EQ(stopResult.load(), 0);
  EXPECT_EQ(fingerCalls.load(), 0);
}

std::atomic<int> finalizeResult{1};
void finalizingFinger(const char*, int) {
  waitUntilThreadedSensorWaits();
  finalizeResult = RdCapFinalize();
}

TEST_F(CaptureConcurrency, FinalizeFromACallbackLetsWaitingSensorThreadsEnd) {
  FakeCapture fake("Fake");
  ThreadedCapture threaded;
  ASSERT_EQ(RdCapAddPlugin(&fake), 0);
  ASSERT_EQ(RdCapAddPlugin(&threaded), 0);
  ASSERT_EQ(RdCapInitialize(nullptr), 0);
  ASSERT_EQ(RdCapStartCapture("Fake1", finalizingFinger, countingImage), 0);
  ASSERT_EQ(RdCapStartCapture("Thrd1", countingFinger, countingImage), 0);
  fake.finger("Fake1", RD_FINGER_DOWN);
  EXPECT_EQ(finalizeResult.load(), 0);
  EXPECT_EQ(RdCapFinalize(), RD_ERROR_NOT_INITIALIZED);
}

}  // namespace
}  // namespace ridgel
