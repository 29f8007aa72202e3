// Work that the library defers and the application's next calls: a
// callback on a capture object's own thread finalises and initialises
// capture, which a thread of the library finishes later; the application's
// own thread then starts "File", loads an image and adds an object, and
// each call finds that work done. Sessions opened and closed thousands of
// times, from the application and from callbacks, keep one "File" device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_file.h"
#include "frontend/capture/capture_manager.h"
#include "frontend/capture/fake_capture.h"
#include "frontend/capture/polling_capture.h"
#include "ridgel/ridgel.h"
#include "support/temp_folder.h"
#include "support/test_data.h"
#include "support/wait_until.h"

namespace ridgel {
namespace {

using test::FakeCapture;
using test::PollingCapture;
using test::waitUntil;

constexpr int kRounds = 100;
constexpr int kApplicationSessions = 2000;
constexpr int kCallbackSessions = test::kSanitizerBuild ? 200 : 1000;

// The next finger callback finalises and initialises capture; callbackDone
// is set as the last thing it does.
std::atomic<bool> restartArmed{false};
std::atomic<bool> callbackDone{false};
std::atomic<int> finalizeAnswer{1};
std::atomic<int> initializeAnswer{1};
std::atomic<int> startAnswer{1};
std::atomic<int> stopAnswer{1};
std::atomic<int> addAnswer{1};
std::atomic<int> loadAnswer{1};
FakeCapture* addedFromCallback = nullptr;
const char* loadedFromCallback = nullptr;
std::atomic<int> fileImages{0};

void quietStatus(const char*, int) {}
void quietImage(const char*, int, int, const unsigned char*, int) {}

void restartingFinger(const char*, int) {
  if (!restartArmed.exchange(false)) return;
  finalizeAnswer = RdCapFinalize();
  initializeAnswer = RdCapInitialize(quietStatus);
  // The object this callback runs for is still being stopped by a thread of
  // the library: these calls must not reach it (or any object) meanwhile.
  startAnswer = RdCapStartCapture("Poll1", restartingFinger, quietImage);
  stopAnswer = RdCapStopCapture("Poll1");
  if (addedFromCallback != nullptr) addAnswer = RdCapAddPlugin(addedFromCallback);
  // Its image is dropped while the stop is owed: the load says so.
  if (loadedFromCallback != nullptr) loadAnswer = RdCapLoadImageFromFile(loadedFromCallback, 500);
  callbackDone = true;
}

void countingFileImage(const char* id, int, int, const unsigned char*, int) {
  if (std::strcmp(id, "File") == 0) ++fileImages;
}

class DeferredWork : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureManager::TEST_discard();
    devicesBefore_ = RdCaptureFile::TEST_liveDevices();
    restartArmed = false;
    fileImages = 0;
    const std::vector<unsigned char> pixels(16 * 16, 90);
    imagePath_ = folder_.file("a.bmp");
    ASSERT_EQ(RdCapSaveRawImageToFile(pixels.data(), 16, 16, imagePath_.c_str(), RD_IMAGEFORMAT_BMP), 0);
    ASSERT_EQ(RdCapAddPlugin(&polling_), 0);
    ASSERT_EQ(RdCapInitialize(quietStatus), 0);
  }
  void TearDown() override { CaptureManager::TEST_discard(); }

  // Starts the object's sensor and has its next finger callback finalise
  // and initialise capture; false when the callback never did.
  bool restartFromCallback() {
    if (RdCapStartCapture("Poll1", restartingFinger, quietImage) != 0) return false;
    callbackDone = false;
    finalizeAnswer = 1;
    initializeAnswer = 1;
    startAnswer = stopAnswer = addAnswer = loadAnswer = 1;
    restartArmed = true;
    return waitUntil([] { return callbackDone.load(); });
  }

  test::TempFolder folder_;
  std::string imagePath_;
  int devicesBefore_ = 0;
  PollingCapture polling_{std::chrono::microseconds(200)};
};

TEST_F(DeferredWork, CallsAfterACallbacksRestartFindItsWorkDone) {
  FakeCapture added("Fake");
  FakeCapture refused("Refused");
  addedFromCallback = &refused;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(restartFromCallback()) << "round " << round;
    EXPECT_EQ(finalizeAnswer.load(), 0);
    EXPECT_EQ(initializeAnswer.load(), 0);
    EXPECT_EQ(startAnswer.load(), RD_ERROR_WRONG_STATE) << "round " << round;
    EXPECT_EQ(stopAnswer.load(), RD_ERROR_WRONG_STATE) << "round " << round;
    EXPECT_EQ(addAnswer.load(), RD_ERROR_WRONG_STATE) << "round " << round;
    // At once, from this thread: the new "File" device is the one started
    // and the one that loads.
    EXPECT_EQ(RdCapStartCapture("File", nullptr, countingFileImage), 0) << "round " << round;
    EXPECT_EQ(RdCapLoadImageFromFile(imagePath_.c_str(), 500), 0) << "round " << round;
    EXPECT_EQ(fileImages.load(), round + 1) << "round " << round;
    // Added while initialised: initialised at once, and once.
    const int before = added.initializeCalls;
    EXPECT_EQ(RdCapAddPlugin(&added), 0);
    EXPECT_EQ(added.initializeCalls, before + 1) << "round " << round;
  }
  addedFromCallback = nullptr;
  EXPECT_EQ(refused.initializeCalls, 0);
  EXPECT_EQ(RdCapFinalize(), 0);
  EXPECT_EQ(polling_.liveThreads(), 0);
  EXPECT_EQ(polling_.refusals(), 0);
}

TEST_F(DeferredWork, ALoadWhileAStopIsOwedAnswersWrongStateAndDeliversNothing) {
  ASSERT_EQ(RdCapStartCapture("File", nullptr, countingFileImage), 0);
  loadedFromCallback = imagePath_.c_str();
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(restartFromCallback()) << "round " << round;
    EXPECT_EQ(loadAnswer.load(), RD_ERROR_WRONG_STATE) << "round " << round;
    EXPECT_EQ(fileImages.load(), round) << "round " << round;
    // Once the stop is done, the application's own load delivers.
    ASSERT_EQ(RdCapStartCapture("File", nullptr, countingFileImage), 0);
    EXPECT_EQ(RdCapLoadImageFromFile(imagePath_.c_str(), 500), 0) << "round " << round;
    EXPECT_EQ(fileImages.load(), round + 1) << "round " << round;
  }
  loadedFromCallback = nullptr;
  EXPECT_EQ(RdCapFinalize(), 0);
}

// One thread loads while another finalises, initialises and starts "File"
// again: a load answers 0 exactly when its image reached the callback.
TEST_F(DeferredWork, EveryLoadThatAnswers0WhileAnotherThreadRestartsDeliversItsImage) {
  constexpr int kLoads = test::kSanitizerBuild ? 1000 : 5000;
  ASSERT_EQ(RdCapStartCapture("File", nullptr, countingFileImage), 0);
  std::atomic<bool> loading{true};
  std::thread restarter([&] {
    while (loading.load()) {
      RdCapFinalize();
      RdCapInitialize(quietStatus);
      RdCapStartCapture("File", nullptr, countingFileImage);
    }
  });
  int delivered = 0, refused = 0, other = 0;
  for (int i = 0; i < kLoads; ++i) {
    const int before = fileImages.load();
    const int answer = RdCapLoadImageFromFile(imagePath_.c_str(), 500);
    const int images = fileImages.load() - before;
    if (answer == RD_OK) {
      ++delivered;
      EXPECT_EQ(images, 1) << "load " << i << " answered 0";
    } else {
      EXPECT_EQ(images, 0) << "load " << i << " answered " << answer;
      // Dropped while the stop was owed, or made on a new "File" device not
      // started yet.
      EXPECT_TRUE(answer == RD_ERROR_WRONG_STATE || answer == RD_ERROR_UNEXPECTED) << answer;
      if (answer == RD_ERROR_WRONG_STATE) ++refused; else ++other;
    }
  }
  loading = false;
  restarter.join();
  std::printf("%d loads delivered, %d dropped while a stop was owed, %d found the device not started\n",
              delivered, refused, other);
  RdCapFinalize();
}

TEST_F(DeferredWork, SessionsKeepOneFileDevice) {
  ASSERT_EQ(RdCaptureFile::TEST_liveDevices(), devicesBefore_ + 1);
  for (int session = 0; session < kApplicationSessions; ++session) {
    ASSERT_EQ(RdCapFinalize(), 0);
    ASSERT_EQ(RdCapInitialize(quietStatus), 0);
    // Answers -113 and still replaces the device.
    ASSERT_EQ(RdCapInitialize(quietStatus), RD_ERROR_UNEXPECTED);
  }
  EXPECT_EQ(RdCaptureFile::TEST_liveDevices(), devicesBefore_ + 1);
  for (int session = 0; session < kCallbackSessions; ++session) {
    ASSERT_TRUE(restartFromCallback()) << "session " << session;
    ASSERT_EQ(initializeAnswer.load(), 0);
  }
  // The last restart is done once an application call has answered.
  EXPECT_EQ(RdCapStartCapture("File", nullptr, countingFileImage), 0);
  EXPECT_EQ(RdCaptureFile::TEST_liveDevices(), devicesBefore_ + 1);
  EXPECT_EQ(RdCapFinalize(), 0);
}

}  // namespace
}  // namespace ridgel
