// Capture churn through the fingerprint library while other threads match:
// libridgeljava (opened with dlopen, as the entry test does) loads the
// plug-in beside it; two threads start and stop capture over and over on
// two simulated AES1610 readers whose finger never leaves, while matching
// threads extract and verify synthetic prints on contexts of their own. The
// matching results equal those of one thread alone, every capture that
// starts stops, and each capture's events are well formed: finger down, the
// image, finger up, in that order, and nothing once its stop has returned.
#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ridgel/ridgel_capture.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

// Fewer rounds under the sanitizers, where extraction and stitching are
// several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kChurnRounds = 8;
constexpr int kMatchingRounds = 2;
#else
constexpr int kChurnRounds = 12;
constexpr int kMatchingRounds = 8;
#endif
constexpr int kMatchingThreads = 2;
constexpr int kTemplateCapacity = 20000;
constexpr const char* kSensors[] = {"Au16107", "Au16108"};
constexpr int kSensorCount = 2;

using InitializeFn = int (*)();
using FinalizeFn = int (*)();
using CreateContextFn = int (*)(int*);
using DestroyContextFn = int (*)(int);
using ExtractFn = int (*)(const unsigned char*, int, int, int, unsigned char*, int*, int);
using VerifyFn = int (*)(const unsigned char*, const unsigned char*, int*, int);
using CapInitializeFn = int (*)(RdCapStatusCallback);
using CapFinalizeFn = int (*)();
using CapStartFn = int (*)(const char*, RdCapFingerCallback, RdCapImageCallback);
using CapStopFn = int (*)(const char*);

// A synthetic print: straight ridges of a 9-pixel period whose phase winds
// once around each given point, so that a ridge ends or forks there; white
// outside an ellipse.
struct Print {
  int width = 280;
  int height = 320;
  std::vector<unsigned char> pixels;
};

Print syntheticPrint(double angle, int dx, int dy, const std::vector<std::pair<int, int>>& points) {
  Print print;
  print.pixels.assign(static_cast<size_t>(print.width) * print.height, 255);
  const double kPi = 3.14159265358979323846;
  const double cx = print.width / 2.0;
  const double cy = print.height / 2.0;
  for (int y = 0; y < print.height; ++y) {
    for (int x = 0; x < print.width; ++x) {
      const double ex = (x - cx) / (cx - 12);
      const double ey = (y - cy) / (cy - 12);
      if (ex * ex + ey * ey > 1.0) continue;
      const double u = x - dx;
      const double v = y - dy;
      double phase = 2 * kPi * (u * std::cos(angle) + v * std::sin(angle)) / 9.0 +
                     0.0004 * ((u - cx) * (u - cx) + 0.5 * (v - cy) * (v - cy));
      for (const auto& p : points) phase += std::atan2(v - p.second, u - p.first);
      print.pixels[static_cast<size_t>(y) * print.width + x] =
          static_cast<unsigned char>(128 + 100 * std::cos(phase));
    }
  }
  return print;
}

// The matching side's results: each print's quality class and template, and
// the verification result and score of every ordered pair.
struct MatchingResults {
  std::vector<int> qualities;
  std::vector<std::vector<unsigned char>> templates;
  std::vector<int> matches;
  std::vector<int> scores;
  bool operator==(const MatchingResults& o) const {
    return qualities == o.qualities && templates == o.templates && matches == o.matches &&
           scores == o.scores;
  }
};

// Capture events of one sensor, checked as they come: a capture's events
// go down, image, up, down, ... and none comes while no capture runs.
struct SensorEvents {
  std::mutex mutex;
  bool capturing = false;
  int expected = RD_FINGER_DOWN;  // 0 for the image
  int images = 0;
  int outOfCapture = 0;
  int outOfOrder = 0;
  int badImages = 0;
};

SensorEvents sensorEvents[kSensorCount];

SensorEvents* eventsOf(const char* id) {
  for (int i = 0; i < kSensorCount; ++i) {
    if (std::string(id) == kSensors[i]) return &sensorEvents[i];
  }
  return nullptr;
}

void take(const char* id, int event) {
  SensorEvents* s = eventsOf(id);
  if (s == nullptr) return;
  std::lock_guard<std::mutex> lock(s->mutex);
  if (!s->capturing) ++s->outOfCapture;
  if (event != s->expected) ++s->outOfOrder;
  s->expected = event == RD_FINGER_DOWN ? 0 : event == 0 ? RD_FINGER_UP : RD_FINGER_DOWN;
}

void onFinger(const char* id, int event) { take(id, event); }

void onImage(const char* id, int width, int height, const unsigned char* raw, int res) {
  SensorEvents* s = eventsOf(id);
  if (s != nullptr && (width != Aes1610Simulator::kWidth || height <= 0 || raw == nullptr ||
                       res != 500)) {
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->badImages;
  }
  take(id, 0);
  if (s != nullptr) {
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->images;
  }
}

template <typename Fn>
Fn symbol(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

class LibraryCaptureConcurrency : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    for (SensorEvents& s : sensorEvents) {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.capturing = false;
      s.expected = RD_FINGER_DOWN;
      s.images = s.outOfCapture = s.outOfOrder = s.badImages = 0;
    }
    library_ = dlopen(RIDGEL_SHARED_LIBRARY, RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    initialize_ = symbol<InitializeFn>(library_, "RdInitialize");
    finalize_ = symbol<FinalizeFn>(library_, "RdFinalize");
    createContext_ = symbol<CreateContextFn>(library_, "RdCreateContext");
    destroyContext_ = symbol<DestroyContextFn>(library_, "RdDestroyContext");
    extract_ = symbol<ExtractFn>(library_, "RdExtract");
    verify_ = symbol<VerifyFn>(library_, "RdVerify");
    capInitialize_ = symbol<CapInitializeFn>(library_, "RdCapInitialize");
    capFinalize_ = symbol<CapFinalizeFn>(library_, "RdCapFinalize");
    start_ = symbol<CapStartFn>(library_, "RdCapStartCapture");
    stop_ = symbol<CapStopFn>(library_, "RdCapStopCapture");
  }
  void TearDown() override {
    if (capInitialized_) capFinalize_();
    if (initialized_) finalize_();
    FakeUsbTest::TearDown();
  }

  bool hasExports() const {
    return initialize_ && finalize_ && createContext_ && destroyContext_ && extract_ && verify_ &&
           capInitialize_ && capFinalize_ && start_ && stop_;
  }

  MatchingResults match(int context, const std::vector<Print>& prints) const {
    MatchingResults r;
    for (const Print& p : prints) {
      std::vector<unsigned char> tpt(kTemplateCapacity);
      int size = kTemplateCapacity;
      r.qualities.push_back(
          extract_(p.pixels.data(), p.width, p.height, 500, tpt.data(), &size, context));
      tpt.resize(size > 0 && size <= kTemplateCapacity ? static_cast<size_t>(size) : 0);
      r.templates.push_back(std::move(tpt));
    }
    for (const auto& query : r.templates) {
      for (const auto& reference : r.templates) {
        int score = -1;
        r.matches.push_back(verify_(query.data(), reference.data(), &score, context));
        r.scores.push_back(score);
      }
    }
    return r;
  }

  // Starts and stops capture on one sensor; returns the failed calls (and
  // captures that never delivered the image they were waited for).
  int churn(int sensor) const {
    SensorEvents& s = sensorEvents[sensor];
    int failures = 0;
    for (int round = 0; round < kChurnRounds; ++round) {
      int imagesBefore = 0;
      {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.capturing = true;
        s.expected = RD_FINGER_DOWN;
        imagesBefore = s.images;
      }
      failures += start_(kSensors[sensor], &onFinger, &onImage) != 0;
      // Stops land before, inside and after acquisitions; every fourth
      // capture runs until it has delivered its image.
      if (round % 4 == 3) {
        failures += !waitUntil([&] {
          std::lock_guard<std::mutex> lock(s.mutex);
          return s.images > imagesBefore;
        });
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 17 * (round % 4)));
      }
      failures += stop_(kSensors[sensor]) != 0;
      std::lock_guard<std::mutex> lock(s.mutex);
      s.capturing = false;
    }
    return failures;
  }

  void* library_ = nullptr;
  InitializeFn initialize_ = nullptr;
  FinalizeFn finalize_ = nullptr;
  CreateContextFn createContext_ = nullptr;
  DestroyContextFn destroyContext_ = nullptr;
  ExtractFn extract_ = nullptr;
  VerifyFn verify_ = nullptr;
  CapInitializeFn capInitialize_ = nullptr;
  CapFinalizeFn capFinalize_ = nullptr;
  CapStartFn start_ = nullptr;
  CapStopFn stop_ = nullptr;
  bool initialized_ = false;
  bool capInitialized_ = false;
};

TEST_F(LibraryCaptureConcurrency, CaptureChurnWhileOtherThreadsMatch) {
  ASSERT_TRUE(hasExports()) << "the library lacks an export this test calls";
  const std::vector<std::pair<int, int>> points = {{90, 110}, {170, 100}, {120, 200},
                                                   {190, 230}, {80, 250}, {150, 150}};
  const std::vector<std::pair<int, int>> others = {{100, 90},  {200, 160}, {110, 180},
                                                   {160, 260}, {70, 140},  {210, 100}};
  const std::vector<Print> prints = {syntheticPrint(0.4, 0, 0, points),
                                     syntheticPrint(0.4, 7, -5, points),
                                     syntheticPrint(1.3, 0, 0, others)};
  ASSERT_GE(initialize_(), 0);
  initialized_ = true;
  const MatchingResults reference = match(0, prints);
  for (int q : reference.qualities) ASSERT_GE(q, 0);
  ASSERT_EQ(reference.matches[1], 1) << "a print and its shifted copy match";
  ASSERT_EQ(reference.matches[2], 0) << "different prints do not";

  for (uint8_t device : {7, 8}) {
    std::shared_ptr<Aes1610Simulator> sim = plugAes1610(device);
    Swipe swipe = fingerSwipe(2);
    for (int i = 0; i < 400; ++i) {
      swipe.seed = static_cast<uint32_t>(i + 1);
      sim->queue(swipe);
    }
  }
  ASSERT_EQ(capInitialize_(&Recorder::status), 0);
  capInitialized_ = true;
  ASSERT_TRUE(Recorder::instance().waitFor([](const std::vector<Event>& e) {
    return countEvents(e, kSensors[0], RD_SENSOR_PLUG) == 1 &&
           countEvents(e, kSensors[1], RD_SENSOR_PLUG) == 1;
  }));

  std::atomic<int> churnFailures{0};
  std::vector<MatchingResults> results(kMatchingThreads * kMatchingRounds);
  std::vector<int> contextCodes(kMatchingThreads, 0);
  std::vector<std::thread> threads;
  for (int sensor = 0; sensor < kSensorCount; ++sensor) {
    threads.emplace_back([&, sensor] { churnFailures += churn(sensor); });
  }
  for (int t = 0; t < kMatchingThreads; ++t) {
    threads.emplace_back([&, t] {
      int context = -1;
      contextCodes[t] = createContext_(&context);
      if (contextCodes[t] < 0) return;
      for (int round = 0; round < kMatchingRounds; ++round) {
        results[t * kMatchingRounds + round] = match(context, prints);
      }
      destroyContext_(context);
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(churnFailures.load(), 0);
  for (int code : contextCodes) EXPECT_GE(code, 0);
  for (const MatchingResults& r : results) EXPECT_TRUE(r == reference);
  int images = 0;
  for (SensorEvents& s : sensorEvents) {
    std::lock_guard<std::mutex> lock(s.mutex);
    EXPECT_EQ(s.outOfCapture, 0);
    EXPECT_EQ(s.outOfOrder, 0);
    EXPECT_EQ(s.badImages, 0);
    images += s.images;
  }
  EXPECT_GT(images, 0) << "captures delivered images while the others matched";
  EXPECT_EQ(capFinalize_(), 0);
  capInitialized_ = false;
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
