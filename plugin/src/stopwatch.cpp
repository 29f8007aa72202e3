// Stopwatch on CLOCK_MONOTONIC.
#include "stopwatch.h"

#include <time.h>

#include <cstdlib>

void stopwatchCreate(Stopwatch** out) {
  if (out == nullptr) return;
  Stopwatch* sw = static_cast<Stopwatch*>(std::malloc(sizeof(Stopwatch)));
  if (sw != nullptr) {
    sw->seconds = 0;
    sw->microseconds = 0;
  }
  *out = sw;
}

void stopwatchMark(Stopwatch* sw) {
  if (sw == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  sw->seconds = now.tv_sec;
  // tv_nsec / 1000 gives 0 to 999 999 microseconds, truncated.
  sw->microseconds = now.tv_nsec / 1000;
}

void stopwatchFree(Stopwatch* sw) { std::free(sw); }

int32_t stopwatchElapsedMs(const Stopwatch* start, const Stopwatch* end) {
  // For example, start 5 s 900 000 µs and end 6 s 100 000 µs give 1000 + (−800 000 / 1000) = 1000
  // − 800 = 200 ms. A negative microsecond difference is absorbed by the seconds term.
  const int64_t ms =
      (end->seconds - start->seconds) * 1000 + (end->microseconds - start->microseconds) / 1000;
  return static_cast<int32_t>(ms);
}
