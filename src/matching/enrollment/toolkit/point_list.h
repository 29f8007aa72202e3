// Run-structured point lists: a list of runs, each a fixed-capacity array of
// points with a tag. Capacities are fixed when a list or run is made; adding
// beyond them fails instead of writing past the arrays.
#pragma once

#include <cstdint>

#include "matching/enrollment/toolkit/packed_position.h"

namespace ridgel {

struct RunPoint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t value = 0;
  int16_t index = 0;  // position in its run
  int16_t tag = 0;    // its run's tag
};

struct PointRun {
  RunPoint* points = nullptr;
  int32_t count = 0;
  int32_t tag = 0;
  int32_t capacity = 0;
};

struct PointList {
  PointRun* runs = nullptr;
  int32_t count = 0;  // runs in use
  int32_t capacity = 0;
};

// appendPoint's result when there is no run or the last run is full.
inline constexpr int32_t kAppendPointFailed = INT32_MIN;

// New list with room for capacity runs; null on a negative capacity.
PointList* newPointList(int32_t capacity);
// Makes an empty list with room for capacity runs, releasing whatever runs
// the list held. 1, or 0 (and an empty list) on failure.
int32_t initPointList(PointList* list, int32_t capacity);
// Appends an empty run with room for capacity points and the tag; null when
// the list is full.
PointRun* addPointRun(PointList* list, int32_t capacity, int32_t tag);
// Appends (x, y, value, index = run count, tag = run tag) to the last run and
// returns the run's tag; kAppendPointFailed when there is no run or it is full.
int32_t appendPoint(PointList* list, PackedPosition position, int32_t value);
void freePointList(PointList* list);
// Frees the runs and their points; the list needs initPointList before
// further use.
void clearPointList(PointList* list);

}  // namespace ridgel
