// Point lists and packed positions: points go to the last run with their
// index and tag, capacities hold, and negative coordinates round-trip.
#include <gtest/gtest.h>

#include "matching/enrollment/toolkit/packed_position.h"
#include "matching/enrollment/toolkit/point_list.h"

namespace ridgel {
namespace {

// Coordinates anywhere in the signed 16-bit range survive packing, with y in the high half and x
// in the low half, so (3, 4) packs to (4 << 16) | 3.
TEST(PackedPosition, RoundTripsSignedCoordinates) {
  const int32_t cases[][2] = {{3, 4}, {-1, -1}, {-32768, 32767}, {32767, -32768}, {0, -5}};
  for (const auto& c : cases) {
    const PackedPosition p = packPosition(c[0], c[1]);
    EXPECT_EQ(positionX(p), c[0]);
    EXPECT_EQ(positionY(p), c[1]);
  }
  EXPECT_EQ(packPosition(3, 4), (4 << 16) | 3);
}

// newPointList(2) makes room for two runs, and addPointRun takes a point capacity and a tag.
// appendPoint always adds to the newest run and returns that run's tag. Each point records its
// position within its run as index, and the third argument as value.
TEST(PointList, AppendsToTheLastRunWithIndexAndTag) {
  PointList* list = newPointList(2);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(addPointRun(list, 4, 7), nullptr);
  EXPECT_EQ(appendPoint(list, packPosition(1, 2), 10), 7);
  ASSERT_NE(addPointRun(list, 2, 9), nullptr);
  EXPECT_EQ(appendPoint(list, packPosition(-3, 5), 11), 9);
  EXPECT_EQ(appendPoint(list, packPosition(6, -7), 12), 9);
  EXPECT_EQ(list->runs[0].count, 1);
  ASSERT_EQ(list->runs[1].count, 2);
  const RunPoint& p = list->runs[1].points[1];
  EXPECT_EQ(p.x, 6);
  EXPECT_EQ(p.y, -7);
  EXPECT_EQ(p.value, 12);
  EXPECT_EQ(p.index, 1);
  EXPECT_EQ(p.tag, 9);
  freePointList(list);
}

// With capacity 1, appending before any run fails, and a second run is refused. The single-point
// run then refuses its second point, keeping count 1.
TEST(PointList, CapacitiesAreChecked) {
  PointList* list = newPointList(1);
  EXPECT_EQ(appendPoint(list, packPosition(0, 0), 0), kAppendPointFailed);  // no run yet
  ASSERT_NE(addPointRun(list, 1, 3), nullptr);
  EXPECT_EQ(addPointRun(list, 1, 4), nullptr);  // list full
  EXPECT_EQ(appendPoint(list, packPosition(0, 0), 0), 3);
  EXPECT_EQ(appendPoint(list, packPosition(1, 0), 0), kAppendPointFailed);  // run full
  EXPECT_EQ(list->runs[0].count, 1);
  // clearPointList empties the list and drops its capacity, so runs can only be added again after
  // initPointList sets a new one.
  clearPointList(list);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(addPointRun(list, 1, 5), nullptr);  // needs initPointList again
  ASSERT_EQ(initPointList(list, 3), 1);
  EXPECT_NE(addPointRun(list, 1, 5), nullptr);
  freePointList(list);
  // A negative run capacity gives no list.
  EXPECT_EQ(newPointList(-1), nullptr);
}

// The list lives on the stack rather than coming from newPointList, so it is ended with
// clearPointList instead of freePointList. Re-initialising it with a run present resets count to
// 0.
TEST(PointList, InitReleasesRunsOfAnEmbeddedList) {
  PointList embedded;
  ASSERT_EQ(initPointList(&embedded, 2), 1);
  addPointRun(&embedded, 8, 1);
  ASSERT_EQ(initPointList(&embedded, 1), 1);  // the old run is released, not leaked
  EXPECT_EQ(embedded.count, 0);
  clearPointList(&embedded);
}

}  // namespace
}  // namespace ridgel
