// Runs a job on several threads, each with its own worker index, and a
// shared work counter for jobs that take items one at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/api_support.h"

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
  // Hands out no more items.
  void stop() { next_.store(count_, std::memory_order_relaxed); }

 private:
  std::size_t count_;
  std::atomic<std::size_t> next_{0};
};

// Calls work(worker, context) on `workers` threads, worker w on context w of
// `contexts` (opened for `workers`), taking items from `items`. Each thread
// makes its own context and starts at once, so that work is under way while
// the others are made. When one cannot be made, that thread does no work,
// no items are handed out any more, and the result is false with the error
// naming the call.
inline bool runOnWorkerContexts(tools::ContextSet* contexts, int workers, WorkCounter* items,
                                const std::function<void(int worker, int context)>& work, std::string* error) {
  std::mutex mutex;
  bool failed = false;
  runOnWorkers(workers, [&](int w) {
    std::string why;
    if (contexts->makeContext(w, &why) == 0) {
      work(w, contexts->context(w));
      return;
    }
    items->stop();
    const std::lock_guard<std::mutex> lock(mutex);
    if (!failed) *error = why;
    failed = true;
  });
  return !failed;
}

}  // namespace ridgel::eval
