// Runnable and RunnableThread: the plug-in's threads (one polling thread per
// initialised capture object, one capture thread per capturing driver) are
// the run() bodies of Runnable objects, wrapped over POSIX threads.
#pragma once

#include <pthread.h>

#include <cstdint>

// A thread body. run()'s result becomes the thread's exit value.
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual int run() = 0;
};

// One joinable POSIX thread running target->run(). Used from one controlling
// thread (start, join, delete) and from the wrapped thread, which only runs
// run(); not otherwise thread-safe. The target is not owned and must outlive
// the thread.
class RunnableThread {
 public:
  explicit RunnableThread(Runnable* target);
  // Not on the wrapped thread itself: a thread that was never joined is
  // cancelled and joined. On the wrapped thread: nothing.
  ~RunnableThread();
  RunnableThread(const RunnableThread&) = delete;
  RunnableThread& operator=(const RunnableThread&) = delete;

  // Creates the thread. False when it could not be created.
  bool start();
  // Waits for the thread. True at once when there is no thread to join;
  // false (and nothing done) when called on the wrapped thread itself.
  bool join();
  // Cancels without joining; value becomes the exit value. True when there
  // is no thread; false on the wrapped thread itself.
  bool cancel(intptr_t value);
  bool isOtherThread() const;
  bool isCurrent() const { return !isOtherThread(); }
  intptr_t exitValue() const { return exitValue_; }

  static void setCancelState(bool enable);
  static void testCancel();

  // The Runnable whose run() the calling thread executes, null on threads
  // that no RunnableThread started.
  static const Runnable* currentTarget();

 private:
  static void* threadEntry(void* arg);

  Runnable* target_;
  intptr_t exitValue_ = 0;
  pthread_t thread_{};
  bool finished_ = true;
};
