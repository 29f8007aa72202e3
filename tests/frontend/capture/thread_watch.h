// The test binary's own pthread_create, pthread_join and pthread_detach, in
// front of the C library's (and a sanitizer runtime's, which they call in
// turn): a thread can make thread creation fail for the calls it makes, and
// a watch counts the threads made while it lives that nobody has joined or
// detached yet.
#pragma once

namespace ridgel::test {

// While set, pthread_create called on this thread fails with EAGAIN.
void refuseThreadCreation(bool refuse);

// Counts the joinable threads made from its construction on; one watch at a
// time.
class ThreadWatch {
 public:
  ThreadWatch();
  ~ThreadWatch();
  ThreadWatch(const ThreadWatch&) = delete;
  ThreadWatch& operator=(const ThreadWatch&) = delete;

  // Threads made since the watch began, running or ended, that are neither
  // joined nor detached.
  int unjoined() const;
};

}  // namespace ridgel::test
