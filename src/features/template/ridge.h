// The ridge skeleton records kept by a template: RidgePoint and Ridge (plain
// data; the tracer and the ridge operations build on them).
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace ridgel {

// A neighbouring point as a ridge point records it.
struct RidgeLink {
  int16_t x = -1;
  int16_t y = -1;
  int16_t ridgeId = -1;
  int16_t index = -1;
  int16_t directionBin = -1;
};

// One point of a traced ridge; every field -1 and both flags 0 when fresh.
struct RidgePoint {
  int16_t x = -1;
  int16_t y = -1;
  int16_t tag = -1;
  int16_t ridgeId = -1;
  int16_t index = -1;
  int16_t directionBin = -1;
  int16_t direction = -1;
  RidgeLink linkA;
  RidgeLink linkB;
  uint8_t hasLinkA = 0;
  uint8_t hasLinkB = 0;
  int16_t linkId = -1;
  int16_t linkIndex = -1;
};

// A chain of ridge points one pixel apart. Copyable by value.
struct Ridge {
  static constexpr int kReservedPoints = 30000;

  Ridge() { points.reserve(kReservedPoints); }

  std::vector<RidgePoint> points;
  uint8_t flag0 = 0;
  uint8_t flag1 = 0;
  std::set<int> linkedIds;
  int16_t spare = -1;
  int16_t id = -1;
  int32_t counter0 = 0;
  int32_t addedPoints = 0;  // points added by addPoint
};

}  // namespace ridgel
