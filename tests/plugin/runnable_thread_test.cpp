// RunnableThread and the stopwatch.
#include "runnable_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "stopwatch.h"

namespace {

// run's return value becomes the thread's exitValue.
class ReturnsFive : public Runnable {
 public:
  int run() override { return 5; }
};

// Tries to join its own thread from inside run().
class JoinsItself : public Runnable {
 public:
  // Must be set before start so run can reach the thread object it runs on.
  RunnableThread* thread = nullptr;
  std::atomic<int> joinResult{-1};
  std::atomic<bool> isCurrent{false};
  // Joining from inside its own run must fail (the test expects 0); the initial -1 tells the test
  // thread that run has not yet reached the join.
  int run() override {
    isCurrent = thread->isCurrent();
    joinResult = thread->join() ? 1 : 0;
    return 0;
  }
};

TEST(RunnableThread, JoinDeliversTheExitValueOnce) {
  ReturnsFive body;
  RunnableThread thread(&body);
  ASSERT_TRUE(thread.start());
  EXPECT_TRUE(thread.isOtherThread());
  EXPECT_TRUE(thread.join());
  EXPECT_EQ(thread.exitValue(), 5);
  // The exit value survives the second join unchanged.
  EXPECT_TRUE(thread.join());  // nothing left to join
  EXPECT_EQ(thread.exitValue(), 5);
}

// A thread that was never started has nothing to wait for, so join and cancel(3) succeed at once;
// isOtherThread is true because no thread is running the body.
TEST(RunnableThread, NeverStartedJoinsAtOnce) {
  ReturnsFive body;
  RunnableThread thread(&body);
  EXPECT_TRUE(thread.join());
  EXPECT_TRUE(thread.cancel(3));
  EXPECT_TRUE(thread.isOtherThread());
}

TEST(RunnableThread, JoinFromInsideRunIsRefused) {
  JoinsItself body;
  RunnableThread thread(&body);
  body.thread = &thread;
  ASSERT_TRUE(thread.start());
  while (body.joinResult.load() == -1) usleep(100);
  EXPECT_TRUE(thread.join());
  EXPECT_EQ(body.joinResult.load(), 0);
  EXPECT_TRUE(body.isCurrent.load());
}

// currentTarget gives the Runnable being run on the calling thread; on the test thread, outside
// any run, it is nullptr.
TEST(RunnableThread, CurrentTargetIsSetOnlyInsideRun) {
  class Probe : public Runnable {
   public:
    std::atomic<const Runnable*> seen{nullptr};
    int run() override {
      seen = RunnableThread::currentTarget();
      return 0;
    }
  } body;
  RunnableThread thread(&body);
  ASSERT_TRUE(thread.start());
  thread.join();
  EXPECT_EQ(body.seen.load(), &body);
  EXPECT_EQ(RunnableThread::currentTarget(), nullptr);
}

// The fields behave as seconds and microseconds: (11 - 10) * 1000 + (100000 - 900000) / 1000 =
// 200. From c to d, 800 microseconds truncates to 0 ms, and swapping a and b gives -200.
TEST(Stopwatch, ElapsedMillisecondsTruncateTowardZero) {
  const Stopwatch a{10, 900000};
  const Stopwatch b{11, 100000};
  EXPECT_EQ(stopwatchElapsedMs(&a, &b), 200);
  const Stopwatch c{10, 100};
  const Stopwatch d{10, 900};
  EXPECT_EQ(stopwatchElapsedMs(&c, &d), 0);
  EXPECT_EQ(stopwatchElapsedMs(&b, &a), -200);
}

// Marks taken in this order must give a non-negative elapsed time; passing null to mark and free
// must do nothing.
TEST(Stopwatch, MarksMoveForwardAndNullIsIgnored) {
  Stopwatch* start = nullptr;
  Stopwatch* end = nullptr;
  stopwatchCreate(&start);
  stopwatchCreate(&end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  stopwatchMark(start);
  stopwatchMark(end);
  EXPECT_GE(stopwatchElapsedMs(start, end), 0);
  stopwatchMark(nullptr);
  stopwatchFree(nullptr);
  stopwatchFree(start);
  stopwatchFree(end);
}

}  // namespace
