// RunnableThread over POSIX threads.
#include "runnable_thread.h"

namespace {
thread_local const Runnable* tlsCurrentTarget = nullptr;
}  // namespace

RunnableThread::RunnableThread(Runnable* target) : target_(target) {}

RunnableThread::~RunnableThread() {
  if (isCurrent() || finished_) return;
  exitValue_ = 0;
  pthread_cancel(thread_);
  finished_ = true;
  void* value = nullptr;
  pthread_join(thread_, &value);
}

bool RunnableThread::start() {
  finished_ = false;
  // pthread_create stores the id before the new thread can observe it.
  if (pthread_create(&thread_, nullptr, &RunnableThread::threadEntry, this) != 0) {
    thread_ = pthread_t{};
    finished_ = true;
    return false;
  }
  return true;
}

void* RunnableThread::threadEntry(void* arg) {
  RunnableThread* self = static_cast<RunnableThread*>(arg);
  tlsCurrentTarget = self->target_;
  const intptr_t result = self->target_->run();
  tlsCurrentTarget = nullptr;
  return reinterpret_cast<void*>(result);
}

// The wrapped thread is refused before finished_ is read: only the
// controlling thread touches it.
bool RunnableThread::join() {
  if (isCurrent()) return false;
  if (finished_) return true;
  finished_ = true;
  void* value = nullptr;
  pthread_join(thread_, &value);
  exitValue_ = reinterpret_cast<intptr_t>(value);
  return true;
}

bool RunnableThread::cancel(intptr_t value) {
  if (isCurrent()) return false;
  if (finished_) return true;
  exitValue_ = value;
  pthread_cancel(thread_);
  return true;
}

bool RunnableThread::isOtherThread() const {
  // thread_ is zero before start; no running thread has that id.
  return pthread_equal(thread_, pthread_self()) == 0;
}

void RunnableThread::setCancelState(bool enable) {
  int previous = 0;
  pthread_setcancelstate(enable ? PTHREAD_CANCEL_ENABLE : PTHREAD_CANCEL_DISABLE, &previous);
}

void RunnableThread::testCancel() { pthread_testcancel(); }

const Runnable* RunnableThread::currentTarget() { return tlsCurrentTarget; }
