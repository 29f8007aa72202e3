// Contexts under concurrent calls, over the fake engine: one context's calls
// never overlap, different contexts run at once, creation hands out distinct
// slots, and destruction waits for a running call.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "frontend/library_fixture.h"
#include "support/wait_until.h"

namespace ridgel::test {
namespace {

const unsigned char kTemplate[4] = {};

int verifyOn(int context) {
  int score = 0;
  return RdVerify(kTemplate, kTemplate, &score, context);
}

class ContextConcurrencyTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    useFakeEngine();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
};

// A creation does not wait for another thread's creation to finish
// initialising: each context's initialize waits here until both have begun.
TEST_F(ContextConcurrencyTest, ContextsCreatedOnTwoThreadsInitialiseAtOnce) {
  fakeEngine().initializeRendezvous = 2;
  int first = -1, second = -1;
  int firstResult = 1, secondResult = 1;
  std::thread a([&] { firstResult = RdCreateContext(&first); });
  EXPECT_TRUE(waitUntil([] {
    std::lock_guard<std::mutex> lock(fakeEngine().mutex);
    return fakeEngine().initializesBegun >= 1;
  }));
  std::thread b([&] { secondResult = RdCreateContext(&second); });
  a.join();
  b.join();
  EXPECT_EQ(RD_OK, firstResult);
  EXPECT_EQ(RD_OK, secondResult);
  EXPECT_NE(first, second);
}

TEST_F(ContextConcurrencyTest, CallsOnOneContextNeverOverlap) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) verifyOn(0);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(8 * 200, fakeEngine().verifyCalls);
  EXPECT_EQ(1, fakeEngine().maxInsideOneContext);
}

TEST_F(ContextConcurrencyTest, CallsOnTwoContextsRunAtOnce) {
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  fakeEngine().rendezvous = 2;  // each call returns 1 only if both were inside together
  int first = -1, second = -1;
  std::thread a([&] { first = verifyOn(0); });
  std::thread b([&] { second = verifyOn(id); });
  a.join();
  b.join();
  EXPECT_EQ(1, first);
  EXPECT_EQ(1, second);
}

TEST_F(ContextConcurrencyTest, ConcurrentCreatesGetDistinctIds) {
  std::vector<int> ids(31, -1);
  std::vector<int> codes(31, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 31; ++t) {
    threads.emplace_back([&, t] { codes[t] = RdCreateContext(&ids[t]); });
  }
  for (auto& t : threads) t.join();
  for (int code : codes) EXPECT_EQ(RD_OK, code);
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < 31; ++i) EXPECT_EQ(i + 1, ids[i]);
  int id = -1;
  EXPECT_EQ(RD_ERROR_ALLOCATION, RdCreateContext(&id));
}

TEST_F(ContextConcurrencyTest, DestroyWaitsForRunningCall) {
  int id = -1;
  ASSERT_EQ(RD_OK, RdCreateContext(&id));
  fakeEngine().gateVerify = true;
  std::atomic<int> verifyResult{-1000};
  std::thread caller([&] { verifyResult = verifyOn(id); });
  ASSERT_TRUE(fakeEngine().waitInside(1));

  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    EXPECT_EQ(RD_OK, RdDestroyContext(id));
    destroyed = true;
  });
  // The destroyer must block on the slot while the call runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(0, fakeEngine().destroyed);

  fakeEngine().release();
  caller.join();
  destroyer.join();
  EXPECT_EQ(0, verifyResult);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(1, fakeEngine().destroyed);
  EXPECT_EQ(RD_ERROR_INVALID_CONTEXT, verifyOn(id));
}

}  // namespace
}  // namespace ridgel::test
