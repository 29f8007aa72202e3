// Runs a job on several threads, each with its own worker index, and a
// shared work counter for jobs that take items one at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace ridgel::eval {

// Calls work(worker) on `workers` threads (worker 0..workers-1) and waits.
inline void runOnWorkers(int workers, const std::function<void(int)>& work) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers));
  for (int w = 0; w < workers; ++w) threads.emplace_back(work, w);
  for (std::thread& t : threads) t.join();
}

// Hands out item indices 0..count-1, each once, to any thread.
class WorkCounter {
 public:
  explicit WorkCounter(std::size_t count) : count_(count) {}
  bool next(std::size_t* index) {
    const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return false;
    *index = i;
    return true;
  }

 private:
  std::size_t count_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace ridgel::eval
