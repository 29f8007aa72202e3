// Progress of a long run on standard error, for a person watching a
// terminal: "ridgel-eval extract: 312/480, 58.2/s, 3 s left", redrawn in
// place at most a few times a second, then a final line. When standard
// error is not a terminal (a pipe, a log) it writes nothing at all.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace ridgel::tools {

// Thread-safe: workers call advance() and printAbove() concurrently.
class Progress {
 public:
  // label begins every line ("ridgel-eval extract"); total > 0 items.
  Progress(std::string label, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Counts `count` more items done; redraws when the last drawing is old enough.
  void advance(std::size_t count = 1);
  // Writes text to standard output (and flushes it), first erasing the
  // progress line when standard output is the same terminal.
  void printAbove(const std::string& text);
  // Draws the final line; called by the destructor when not called before.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::string lineText(std::size_t done, bool final) const;
  void draw(std::size_t done, bool final);  // REQUIRES: mutex_ held

  const std::string label_;
  const std::size_t total_;
  const bool terminal_;        // standard error is a terminal
  const bool sharedTerminal_;  // standard output is a terminal too
  const Clock::time_point start_;
  std::atomic<std::size_t> done_{0};
  std::mutex mutex_;
  Clock::time_point lastDraw_;  // guarded by mutex_
  bool shown_ = false;          // a progress line stands on the terminal; guarded by mutex_
  bool finished_ = false;       // guarded by mutex_
};

}  // namespace ridgel::tools
