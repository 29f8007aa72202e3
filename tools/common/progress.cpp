// Drawing the progress line of a long run.
#include "common/progress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace ridgel::tools {

namespace {

// Least time between two drawings of the progress line.
constexpr std::chrono::milliseconds kRedrawInterval{250};

// "45 s", "3 min 20 s", "2 h 05 min".
std::string durationText(double seconds) {
  // Rounds to the nearest second, so 59.6 s becomes 60 and prints as "1 min 00 s".
  const std::int64_t s = static_cast<std::int64_t>(seconds + 0.5);
  char text[32];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%" PRId64 " s", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%" PRId64 " min %02" PRId64 " s", s / 60, s % 60);
  } else {
    // Whole hours, then the minutes left over, with seconds dropped: 7500 s gives "2 h 05 min".
    std::snprintf(text, sizeof text, "%" PRId64 " h %02" PRId64 " min", s / 3600, s % 3600 / 60);
  }
  return text;
}

}  // namespace

// lastDraw_ starts one redraw interval in the past, so the first advance() on a terminal draws at
// once instead of waiting 250 ms.
Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)),
      total_(total),
      terminal_(isatty(STDERR_FILENO) == 1),
      sharedTerminal_(terminal_ && isatty(STDOUT_FILENO) == 1),
      start_(Clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

// finish() ignores a second call through finished_, so a caller that already called it gets no
// second final line.
Progress::~Progress() { finish(); }

std::string Progress::lineText(std::size_t done, bool final) const {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  // A rate of 0 when no time has passed picks the line without a time estimate, avoiding a
  // division by zero.
  const double rate = seconds > 0 ? done / seconds : 0.0;
  char text[160];
  if (final) {
    std::snprintf(text, sizeof text, "%s: %zu/%zu done in %s, %.1f/s", label_.c_str(), done, total_,
                  durationText(seconds).c_str(), rate);
  } else if (done == 0 || rate <= 0) {
    std::snprintf(text, sizeof text, "%s: %zu/%zu", label_.c_str(), done, total_);
  } else {
    std::snprintf(text, sizeof text, "%s: %zu/%zu, %.1f/s, %s left", label_.c_str(), done, total_, rate,
                  durationText((total_ - done) / rate).c_str());
  }
  return text;
}

void Progress::draw(std::size_t done, bool final) {
  // Carriage return, the line, then erase what a longer earlier line left.
  std::fprintf(stderr, "\r%s\033[K%s", lineText(done, final).c_str(), final ? "\n" : "");
  std::fflush(stderr);
  lastDraw_ = Clock::now();
  // The final line ends with a newline, so no progress line remains to erase.
  shown_ = !final;
}

void Progress::advance(std::size_t count) {
  // fetch_add gives the count before this call, so adding count yields the total including it;
  // each draw uses the value its own call saw.
  const std::size_t done = done_.fetch_add(count, std::memory_order_relaxed) + count;
  if (!terminal_) return;
  // A worker never waits for another's drawing.
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // Checking finished_ keeps a late advance() from drawing again under the final line.
  if (!lock.owns_lock() || finished_ || Clock::now() - lastDraw_ < kRedrawInterval) return;
  draw(done, false);
}

void Progress::printAbove(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The line is erased only when stdout shares the terminal; stdout sent to a file leaves the
  // terminal line alone.
  if (shown_ && sharedTerminal_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void Progress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (finished_) return;
  finished_ = true;
  // Draws the last count from done_, and nothing at all when standard error is not a terminal.
  if (terminal_) draw(done_.load(std::memory_order_relaxed), true);
}

}  // namespace ridgel::tools
