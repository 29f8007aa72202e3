// Initialising and finalising from several threads at once, on a capture
// object of the plug-in and through the fingerprint library (which loads
// the shipped plug-in beside it): no call crashes or hangs, each answers as
// if the calls had come one after the other (for the library, in an order
// that keeps each call between its beginning and its end), and once the
// last finalize has returned no reader is left open.
#include <dlfcn.h>

#include <thread>
#include <vector>

#include "aes1610/capture_aes1610.h"
#include "lifecycle_order.h"
#include "ridgel/ridgel_capture.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

constexpr int kThreads = 4;
constexpr int kObjectRounds = 50;
constexpr int kLibraryRounds = 10;

// The library's codes for the two calls (ridgel.h).
constexpr int kLibraryNotInitialized = -2;
constexpr int kLibraryAlreadyInitialized = -113;

template <typename Fn>
void onThreads(Fn fn) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(fn);
  for (std::thread& t : threads) t.join();
}

using PluginLifecycleConcurrency = FakeUsbTest;

TEST_F(PluginLifecycleConcurrency, CaptureObjectInitializeAndFinalizeRace) {
  plugAes1610(7);
  RdCaptureAES1610 capture;
  ridgel::test::LifecycleLog log;
  onThreads([&] {
    for (int round = 0; round < kObjectRounds; ++round) {
      log.log(true, [&] { return capture.initialize(&Recorder::status); });
      log.log(false, [&] { return capture.finalize(); });
    }
  });
  log.log(false, [&] { return capture.finalize(); });  // whichever came last

  // While one of the two runs, the other refuses at once: the answers are
  // those of some order of the calls, not always one inside their spans.
  EXPECT_EQ(ridgel::test::orderFault(ridgel::test::untimed(log.calls()),
                                     {RD_CAP_ALREADY_INITIALIZED, RD_CAP_NOT_INITIALIZED}),
            "");
  EXPECT_GT(log.successes(true), 0);
  EXPECT_EQ(capture.finalize(), RD_CAP_NOT_INITIALIZED);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

TEST_F(PluginLifecycleConcurrency, LibraryInitializeAndFinalizeRace) {
  void* library = dlopen(RIDGEL_SHARED_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto initialize =
      reinterpret_cast<int (*)(RdCapStatusCallback)>(dlsym(library, "RdCapInitialize"));
  const auto finalize = reinterpret_cast<int (*)()>(dlsym(library, "RdCapFinalize"));
  ASSERT_NE(initialize, nullptr);
  ASSERT_NE(finalize, nullptr);
  plugAes1610(7);
  ridgel::test::LifecycleLog log;
  onThreads([&] {
    for (int round = 0; round < kLibraryRounds; ++round) {
      log.log(true, [&] { return initialize(&Recorder::status); });
      log.log(false, [&] { return finalize(); });
    }
  });
  log.log(false, [&] { return finalize(); });

  EXPECT_EQ(ridgel::test::orderFault(log.calls(), {kLibraryAlreadyInitialized, kLibraryNotInitialized}),
            "");
  EXPECT_GT(log.successes(true), 0);
  EXPECT_EQ(finalize(), kLibraryNotInitialized);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
