// Run-structured point lists.
#include "matching/enrollment/toolkit/point_list.h"

#include <memory>
#include <new>

namespace ridgel {

namespace {
// Upper bound on both the number of runs and the points per run.
constexpr int32_t kMaxCapacity = 1 << 24;
}

void clearPointList(PointList* list) {
  if (list == nullptr) return;
  // Only the first count runs own points, because addPointRun fills runs in order. Afterwards the
  // list is empty and can be initialised again.
  for (int32_t i = 0; i < list->count; ++i) delete[] list->runs[i].points;
  delete[] list->runs;
  list->runs = nullptr;
  list->count = 0;
  list->capacity = 0;
}

int32_t initPointList(PointList* list, int32_t capacity) {
  if (list == nullptr) return 0;
  // Clearing first lets a list be re-initialised without leaking its old runs. On a bad capacity
  // the list is left empty.
  clearPointList(list);
  if (capacity < 0 || capacity > kMaxCapacity) return 0;
  // A capacity of 0 still allocates one slot so runs is non-null. capacity stays 0, so addPointRun
  // refuses every run.
  list->runs = new (std::nothrow) PointRun[capacity > 0 ? capacity : 1];
  if (list->runs == nullptr) return 0;
  list->capacity = capacity;
  return 1;
}

PointList* newPointList(int32_t capacity) {
  // If initialisation fails, the unique_ptr deletes the half-made list.
  std::unique_ptr<PointList> list(new (std::nothrow) PointList);
  if (!list || initPointList(list.get(), capacity) == 0) return nullptr;
  return list.release();
}

void freePointList(PointList* list) {
  clearPointList(list);
  delete list;
}

// The new run becomes the last one, and appendPoint always writes to the last run. Points must
// therefore be added run by run, in order. Fails once capacity runs exist.
PointRun* addPointRun(PointList* list, int32_t capacity, int32_t tag) {
  if (list == nullptr || list->count >= list->capacity || capacity < 0 || capacity > kMaxCapacity) {
    return nullptr;
  }
  RunPoint* points = new (std::nothrow) RunPoint[capacity > 0 ? capacity : 1];
  if (points == nullptr) return nullptr;
  PointRun& run = list->runs[list->count++];
  run.points = points;
  run.count = 0;
  run.tag = tag;
  run.capacity = capacity;
  return &run;
}

// On success the run's tag is returned, so a tag equal to kAppendPointFailed cannot be told apart
// from failure.
int32_t appendPoint(PointList* list, PackedPosition position, int32_t value) {
  if (list == nullptr || list->count <= 0) return kAppendPointFailed;
  PointRun& run = list->runs[list->count - 1];
  if (run.count >= run.capacity) return kAppendPointFailed;
  RunPoint& p = run.points[run.count];
  p.x = static_cast<int16_t>(positionX(position));
  p.y = static_cast<int16_t>(positionY(position));
  p.value = static_cast<int16_t>(value);
  // index is the point's position within its run; every field is narrowed to 16 bits.
  p.index = static_cast<int16_t>(run.count);
  p.tag = static_cast<int16_t>(run.tag);
  ++run.count;
  return run.tag;
}

}  // namespace ridgel
