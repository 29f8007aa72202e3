// Stopwatch: a millisecond clock record for pacing capture cycles.
#pragma once

#include <cstdint>

// A point in time on the monotonic clock (never moved by clock changes).
struct Stopwatch {
  int64_t seconds;
  int64_t microseconds;
};

// Allocates a Stopwatch with malloc and stores it in *out (null when the
// allocation fails). The caller frees it with stopwatchFree.
void stopwatchCreate(Stopwatch** out);
// Records the current time; a null stopwatch is ignored.
void stopwatchMark(Stopwatch* sw);
// Frees a stopwatch from stopwatchCreate; null is ignored.
void stopwatchFree(Stopwatch* sw);
// Whole milliseconds from start to end, the microsecond part truncated
// toward zero.
int32_t stopwatchElapsedMs(const Stopwatch* start, const Stopwatch* end);
