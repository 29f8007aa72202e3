// Thread creation that a thread can refuse, and the watch's count.
#include "frontend/capture/thread_watch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace ridgel::test {
namespace {

thread_local bool refusing = false;

struct Watch {
  std::mutex mutex;
  bool on = false;
  std::set<pthread_t> unjoined;
};

Watch& watch() {
  static Watch* w = new Watch();  // threads may still end while the process exits
  return *w;
}

// The definition the next object in the lookup order gives.
template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void forget(pthread_t thread) {
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.unjoined.erase(thread);
}

}  // namespace

void refuseThreadCreation(bool refuse) { refusing = refuse; }

ThreadWatch::ThreadWatch() {
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.on = true;
  w.unjoined.clear();
}

ThreadWatch::~ThreadWatch() {
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.on = false;
  w.unjoined.clear();
}

int ThreadWatch::unjoined() const {
  Watch& w = watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return static_cast<int>(w.unjoined.size());
}

}  // namespace ridgel::test

// Visible to the shared libraries (the C++ runtime makes std::thread's
// threads), although the build hides symbols by default.
#define THREAD_WATCH_VISIBLE __attribute__((visibility("default")))

extern "C" {

THREAD_WATCH_VISIBLE int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real = ridgel::test::next<Create>("pthread_create");
  if (ridgel::test::refusing) return EAGAIN;
  int detachState = PTHREAD_CREATE_JOINABLE;
  if (attr != nullptr) pthread_attr_getdetachstate(attr, &detachState);
  ridgel::test::Watch& w = ridgel::test::watch();
  // Held until the thread is noted, so that a thread that detaches itself
  // at once is forgotten after it was noted.
  std::lock_guard<std::mutex> lock(w.mutex);
  const int result = real(thread, attr, start, arg);
  if (result == 0 && w.on && detachState == PTHREAD_CREATE_JOINABLE) w.unjoined.insert(*thread);
  return result;
}

// Both forget the thread first: once it is joined or detached, its id may be
// given to a new thread at once.
THREAD_WATCH_VISIBLE int pthread_join(pthread_t thread, void** value) {
  using Join = int (*)(pthread_t, void**);
  static const Join real = ridgel::test::next<Join>("pthread_join");
  ridgel::test::forget(thread);
  return real(thread, value);
}

THREAD_WATCH_VISIBLE int pthread_detach(pthread_t thread) {
  using Detach = int (*)(pthread_t);
  static const Detach real = ridgel::test::next<Detach>("pthread_detach");
  ridgel::test::forget(thread);
  return real(thread);
}

}  // extern "C"
