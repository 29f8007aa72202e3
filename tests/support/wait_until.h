// Bounded waits for tests of threads: a condition polled every millisecond
// for up to 10 s, long enough for a busy machine.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ridgel::test {

// False when the condition never held within 10 s.
inline bool waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace ridgel::test
