// Capture objects under concurrent use: calls from inside callbacks, stops
// racing with callbacks that call back in, and several pollers rescanning
// the bus while readers come and go.
#include <unistd.h>

#include <atomic>
#include <thread>

#include "aes1610/capture_aes1610.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

class CaptureObjectConcurrency : public FakeUsbTest {
 protected:
  void TearDown() override {
    Recorder::instance().setAction(nullptr);
    capture_.finalize();
    FakeUsbTest::TearDown();
  }
  // A reader whose finger stays for ever, so callbacks keep coming.
  int plugFingerReader(uint8_t deviceNumber) {
    int key = 0;
    std::shared_ptr<Aes1610Simulator> sim = plugAes1610(deviceNumber, &key);
    Swipe swipe = fingerSwipe(1);
    for (int i = 0; i < 1000; ++i) {
      swipe.seed = static_cast<uint32_t>(i + 1);
      sim->queue(swipe);
    }
    return key;
  }
  bool waitForEvent(const std::string& id, int event) {
    return Recorder::instance().waitFor(
        [&](const std::vector<Event>& e) { return countEvents(e, id, event) >= 1; });
  }
  RdCaptureAES1610 capture_;
};

TEST_F(CaptureObjectConcurrency, FinalizeAndStopFromCallbacksAreRefused) {
  plugFingerReader(7);
  std::atomic<int> fromStatus{1};
  std::atomic<int> fromFinger{1};
  std::atomic<int> stopFromFinger{1};
  std::atomic<int> infoFromFinger{1};
  Recorder::instance().setAction([&](const Event& e) {
    if (e.event == RD_SENSOR_PLUG) fromStatus = capture_.finalize();
    if (e.event == RD_FINGER_DOWN) {
      fromFinger = capture_.finalize();
      stopFromFinger = capture_.stopCapture(e.id.c_str());
      const char* info = nullptr;
      infoFromFinger = capture_.getSensorInfo(e.id.c_str(), &info);
    }
  });
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
  ASSERT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_FINGER_DOWN));
  ASSERT_TRUE(
      Recorder::instance().waitFor([](const std::vector<Event>& e) { return e.size() >= 3; }));
  EXPECT_EQ(fromStatus.load(), RD_CAP_FROM_CAPTURE_THREAD);
  EXPECT_EQ(fromFinger.load(), RD_CAP_FROM_CAPTURE_THREAD);
  EXPECT_EQ(stopFromFinger.load(), RD_CAP_FROM_CAPTURE_THREAD);
  EXPECT_EQ(infoFromFinger.load(), RD_CAP_OK);
  Recorder::instance().setAction(nullptr);
  EXPECT_EQ(capture_.stopCapture("Au16107"), RD_CAP_OK);
  EXPECT_EQ(capture_.finalize(), RD_CAP_OK);
}

// A host thread stops the reader while the capture thread's callbacks call
// into the same object: the stop must not hold a lock the callbacks need.
TEST_F(CaptureObjectConcurrency, StopWhileCallbacksCallBackIn) {
  const int key = plugFingerReader(7);
  Recorder::instance().setAction([&](const Event& e) {
    if (e.event == RD_FINGER_DOWN) {
      usleep(20000);  // let the host thread start its stop meanwhile
      const char* info = nullptr;
      capture_.getSensorInfo(e.id.c_str(), &info);
      capture_.startCapture("Au16107", nullptr, nullptr, 0);
    }
  });
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
  for (int round = 0; round < 3; ++round) {
    Recorder::instance().clear();
    ASSERT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    ASSERT_TRUE(waitForEvent("Au16107", RD_FINGER_DOWN));
    EXPECT_EQ(capture_.stopCapture("Au16107"), RD_CAP_OK);
  }
  const fakeusb::Counters counters = fakeusb::counters(key);
  EXPECT_EQ(counters.claims, counters.releases);
}

// What the host's promise of no event after RdCapFinalize rests on: a
// finalize from a host thread returns only once the polling thread and the
// capturing reader's thread have stopped calling back.
TEST_F(CaptureObjectConcurrency, FinalizeReturnsOnceItsThreadsStoppedCallingBack) {
  plugFingerReader(7);
  const int threadsBefore = threadCount();
  std::atomic<bool> finalized{false};
  std::atomic<int> late{0};
  Recorder::instance().setAction([&](const Event&) {
    if (finalized.load()) ++late;
  });
  for (int round = 0; round < 5; ++round) {
    Recorder::instance().clear();
    finalized = false;
    ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
    ASSERT_TRUE(waitForEvent("Au16107", RD_SENSOR_PLUG));
    ASSERT_EQ(capture_.startCapture("Au16107", &Recorder::finger, &Recorder::image, 0), RD_CAP_OK);
    ASSERT_TRUE(waitForEvent("Au16107", RD_FINGER_DOWN));
    ASSERT_EQ(capture_.finalize(), RD_CAP_OK);
    finalized = true;
    // Every thread of the object has ended: nothing can call back later.
    EXPECT_EQ(threadCountSettledAt(threadsBefore), threadsBefore) << "round " << round;
    EXPECT_EQ(late.load(), 0) << "round " << round;
  }
}

TEST_F(CaptureObjectConcurrency, PollersRescanWhileReadersComeAndGo) {
  // The library's own copy of the plug-in, loaded by another test of this
  // binary, may have initialised libusb already.
  const int initsBefore = fakeusb::initCalls();
  RdCaptureAES1610 second;
  ASSERT_EQ(capture_.initialize(&Recorder::status), RD_CAP_OK);
  ASSERT_EQ(second.initialize(&Recorder::status), RD_CAP_OK);
  std::thread churn([] {
    for (int i = 0; i < 30; ++i) {
      const int key = fakeusb::plug(
          fakeusb::bulkDevice(kAesVendor, kAes1610Product, static_cast<uint8_t>(20 + i % 5)));
      usleep(40000);
      fakeusb::unplug(key);
    }
  });
  const int kept = plugFingerReader(7);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Au16107", RD_SENSOR_PLUG) >= 2; }));
  // Each object starts its own driver of the same reader in turn.
  EXPECT_EQ(second.startCapture("Au16107", nullptr, nullptr, 0), RD_CAP_OK);
  EXPECT_EQ(second.stopCapture("Au16107"), RD_CAP_OK);
  churn.join();
  EXPECT_EQ(second.finalize(), RD_CAP_OK);
  EXPECT_EQ(capture_.finalize(), RD_CAP_OK);
  EXPECT_EQ(fakeusb::openHandles(), 0);
  EXPECT_EQ(fakeusb::counters(kept).opens, 2);
  EXPECT_LE(fakeusb::initCalls() - initsBefore, 1);  // once per process, not per poller
}

}  // namespace
}  // namespace plugintest
