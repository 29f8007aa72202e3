// Initialising and finalising from several threads at once, on a capture
// object of the plug-in and through the fingerprint library (which loads
// the shipped plug-in beside it): no call crashes or hangs, each answers as
// if the calls had come one after the other, and once the last finalize
// has returned no reader is left open.
#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

#include "aes1610/capture_aes1610.h"
#include "ridgel/ridgel_capture.h"
#include "support/aes1610_simulator.h"
#include "support/plugin_fixture.h"

namespace plugintest {
namespace {

constexpr int kThreads = 4;
// A finalize waits up to one polling sleep (100 ms) for each object's
// thread, so the rounds are few; the threads overlap in every one of them.
constexpr int kObjectRounds = 20;
constexpr int kLibraryRounds = 4;

// The library's codes for the two calls (ridgel.h).
constexpr int kLibraryNotInitialized = -2;
constexpr int kLibraryAlreadyInitialized = -113;

// Successful calls and answers outside the expected pair, over all threads.
struct Tally {
  std::atomic<int> initialized{0};
  std::atomic<int> finalized{0};
  std::atomic<int> unexpected{0};

  void initialize(int result, int refused) {
    if (result == 0) {
      ++initialized;
    } else if (result != refused) {
      ++unexpected;
    }
  }
  void finalize(int result, int refused) {
    if (result == 0) {
      ++finalized;
    } else if (result != refused) {
      ++unexpected;
    }
  }
};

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
  Tally tally;
  onThreads([&] {
    for (int round = 0; round < kObjectRounds; ++round) {
      tally.initialize(capture.initialize(&Recorder::status), RD_CAP_ALREADY_INITIALIZED);
      tally.finalize(capture.finalize(), RD_CAP_NOT_INITIALIZED);
    }
  });
  tally.finalize(capture.finalize(), RD_CAP_NOT_INITIALIZED);  // whichever came last

  EXPECT_EQ(tally.unexpected.load(), 0);
  EXPECT_GT(tally.initialized.load(), 0);
  EXPECT_EQ(tally.initialized.load(), tally.finalized.load());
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
  Tally tally;
  onThreads([&] {
    for (int round = 0; round < kLibraryRounds; ++round) {
      tally.initialize(initialize(&Recorder::status), kLibraryAlreadyInitialized);
      tally.finalize(finalize(), kLibraryNotInitialized);
    }
  });
  tally.finalize(finalize(), kLibraryNotInitialized);

  EXPECT_EQ(tally.unexpected.load(), 0);
  EXPECT_GT(tally.initialized.load(), 0);
  EXPECT_EQ(tally.initialized.load(), tally.finalized.load());
  EXPECT_EQ(finalize(), kLibraryNotInitialized);
  EXPECT_EQ(fakeusb::openHandles(), 0);
}

}  // namespace
}  // namespace plugintest
