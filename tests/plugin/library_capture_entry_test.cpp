// End to end through the fingerprint library: libridgeljava loads the
// CapPluginNorvel.so that lies beside it, and a simulated AES1610 reader on
// the fake bus reaches the application's callbacks. The library is opened
// with dlopen, so the test skips where it offers no capture exports.
#include <dlfcn.h>

#include <mutex>

#include "ridgel/ridgel_capture.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

using InitializeFn = int (*)(RdCapStatusCallback);
using FinalizeFn = int (*)();
using StartFn = int (*)(const char*, RdCapFingerCallback, RdCapImageCallback);
using StopFn = int (*)(const char*);

// The application's image callback (one resolution).
void applicationImage(const char* id, int width, int height, const unsigned char* raw, int res) {
  Recorder::image(id, width, height, raw, res, res);
}

class LibraryCapture : public FakeUsbTest {
 protected:
  void SetUp() override {
    FakeUsbTest::SetUp();
    library_ = dlopen(RIDGEL_SHARED_LIBRARY, RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    initialize_ = reinterpret_cast<InitializeFn>(dlsym(library_, "RdCapInitialize"));
    finalize_ = reinterpret_cast<FinalizeFn>(dlsym(library_, "RdCapFinalize"));
    start_ = reinterpret_cast<StartFn>(dlsym(library_, "RdCapStartCapture"));
    stop_ = reinterpret_cast<StopFn>(dlsym(library_, "RdCapStopCapture"));
  }
  void* library_ = nullptr;
  InitializeFn initialize_ = nullptr;
  FinalizeFn finalize_ = nullptr;
  StartFn start_ = nullptr;
  StopFn stop_ = nullptr;
};

TEST_F(LibraryCapture, SimulatedReaderImagesReachTheApplication) {
  ASSERT_TRUE(initialize_ != nullptr && finalize_ != nullptr && start_ != nullptr && stop_ != nullptr)
      << "the library lacks a capture export";
  const Swipe swipe = fingerSwipe(2);
  plugAes1610(7)->queue(swipe);

  ASSERT_EQ(initialize_(&Recorder::status), 0);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Au16107", RD_SENSOR_PLUG) == 1; }));
  ASSERT_EQ(start_("Au16107", &Recorder::finger, &applicationImage), 0);
  ASSERT_TRUE(Recorder::instance().waitFor(
      [](const std::vector<Event>& e) { return countEvents(e, "Au16107", RD_FINGER_UP) == 1; }));
  EXPECT_EQ(stop_("Au16107"), 0);
  EXPECT_EQ(finalize_(), 0);

  std::vector<Event> events;
  for (const Event& e : Recorder::instance().events()) {
    if (e.id == "Au16107") events.push_back(e);
  }
  ASSERT_EQ(eventCodes(events),
            (std::vector<int>{RD_SENSOR_PLUG, RD_FINGER_DOWN, 0, RD_FINGER_UP}));
  int height = 0;
  EXPECT_EQ(events[2].pixels, Aes1610Simulator::expectedImage(swipe, &height));
  EXPECT_EQ(events[2].height, height);
  EXPECT_EQ(events[2].resX, 500);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
