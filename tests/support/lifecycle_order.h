// Initialise and finalize calls (of the capture library or of one capture
// object) made through a log that notes when each began and ended, and a
// check that some one-after-the-other order of the logged calls, each
// placed between its beginning and its end, gives every answer they got.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ridgel::test {

struct LifecycleCall {
  bool initialize;
  int answer;
  uint64_t begin;
  uint64_t end;
};

// The answers of the two calls: 0 when they change the state, else their
// refusal.
struct LifecycleCodes {
  int alreadyInitialized;
  int notInitialized;
};

class LifecycleLog {
 public:
  // Makes the call (initialise when initialize is set) and logs it.
  template <typename Call>
  int log(bool initialize, Call call) {
    const uint64_t begin = clock_++;
    const int answer = call();
    const uint64_t end = clock_++;
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({initialize, answer, begin, end});
    return answer;
  }

  std::vector<LifecycleCall> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int successes(bool initialize) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const LifecycleCall& c) {
      return c.initialize == initialize && c.answer == 0;
    }));
  }

 private:
  std::atomic<uint64_t> clock_{0};
  std::mutex mutex_;
  std::vector<LifecycleCall> calls_;
};

// The calls with their times dropped, for answers that only some order of
// the calls has to give, wherever it places them.
inline std::vector<LifecycleCall> untimed(std::vector<LifecycleCall> calls) {
  for (LifecycleCall& c : calls) {
    c.begin = 0;
    c.end = 1;
  }
  return calls;
}

// Empty when such an order exists (capture not initialised before the
// first call); otherwise what went wrong. Placing calls one by one: of the
// calls that may come next (begun before every call still to place has
// ended), one whose answer fits and changes nothing goes first; else, of
// those whose answer fits and changes the state, the one that ends first.
// Either choice keeps every order that was still possible.
inline std::string orderFault(std::vector<LifecycleCall> calls, const LifecycleCodes& codes) {
  std::sort(calls.begin(), calls.end(),
            [](const LifecycleCall& a, const LifecycleCall& b) { return a.begin < b.begin; });
  for (const LifecycleCall& c : calls) {
    const int refused = c.initialize ? codes.alreadyInitialized : codes.notInitialized;
    if (c.answer != 0 && c.answer != refused) {
      return std::string(c.initialize ? "initialize" : "finalize") + " answered " +
             std::to_string(c.answer);
    }
  }
  std::vector<bool> placed(calls.size(), false);
  std::multiset<std::pair<uint64_t, size_t>> ends;
  for (size_t i = 0; i < calls.size(); ++i) ends.insert({calls[i].end, i});
  size_t first = 0;
  bool initialized = false;
  for (size_t count = 0; count < calls.size(); ++count) {
    while (placed[first]) ++first;
    const uint64_t deadline = ends.begin()->first;
    size_t keeping = calls.size();
    size_t changing = calls.size();
    for (size_t i = first; i < calls.size() && calls[i].begin < deadline; ++i) {
      if (placed[i]) continue;
      const LifecycleCall& c = calls[i];
      const bool changes = c.answer == 0;
      // Initialise succeeds only when not initialised, finalize only when
      // initialised; each refuses otherwise.
      if (changes != (c.initialize != initialized)) continue;
      if (!changes) {
        keeping = i;
        break;
      }
      if (changing == calls.size() || c.end < calls[changing].end) changing = i;
    }
    const size_t next = keeping != calls.size() ? keeping : changing;
    if (next == calls.size()) {
      return "no order gives these answers: stuck after " + std::to_string(count) + " of " +
             std::to_string(calls.size()) + " calls, capture " +
             (initialized ? "initialised" : "not initialised");
    }
    placed[next] = true;
    ends.erase({calls[next].end, next});
    if (calls[next].answer == 0) initialized = !initialized;
  }
  return "";
}

}  // namespace ridgel::test
