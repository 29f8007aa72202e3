// The process-wide display colours: a sequence lock over six atomics.
#include "frontend/display/display_colors.h"

#include <thread>

namespace ridgel {
namespace {

constexpr int kFields = DisplayColors::kCount;

void toArray(const DisplayColors& c, int32_t (&out)[kFields]) {
  out[0] = c.minutiae;
  out[1] = c.matchedMinutiae;
  out[2] = c.segments;
  out[3] = c.matchedSegments;
  out[4] = c.directions;
  out[5] = c.matchedDirections;
}

DisplayColors fromArray(const int32_t (&in)[kFields]) {
  DisplayColors c;
  c.minutiae = in[0];
  c.matchedMinutiae = in[1];
  c.segments = in[2];
  c.matchedSegments = in[3];
  c.directions = in[4];
  c.matchedDirections = in[5];
  return c;
}

}  // namespace

SharedDisplayColors::SharedDisplayColors() {
  int32_t defaults[kFields];
  toArray(DisplayColors{}, defaults);
  for (int i = 0; i < kFields; ++i) values_[i].store(defaults[i], std::memory_order_relaxed);
}

DisplayColors SharedDisplayColors::load() const {
  int32_t v[kFields];
  for (;;) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if ((before & 1u) == 0) {
      for (int i = 0; i < kFields; ++i) v[i] = values_[i].load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == before) return fromArray(v);
    }
    std::this_thread::yield();
  }
}

void SharedDisplayColors::store(const DisplayColors& colors) {
  int32_t v[kFields];
  toArray(colors, v);
  // Claim the set: move the counter from even to odd; a concurrent store
  // waits for the other to finish.
  uint32_t current = sequence_.load(std::memory_order_relaxed);
  for (;;) {
    if ((current & 1u) == 0 &&
        sequence_.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
      break;
    }
    std::this_thread::yield();
    current = sequence_.load(std::memory_order_relaxed);
  }
  std::atomic_thread_fence(std::memory_order_release);
  for (int i = 0; i < kFields; ++i) values_[i].store(v[i], std::memory_order_relaxed);
  sequence_.store(current + 2, std::memory_order_release);
}

SharedDisplayColors& displayColors() {
  static SharedDisplayColors colors;
  return colors;
}

}  // namespace ridgel
