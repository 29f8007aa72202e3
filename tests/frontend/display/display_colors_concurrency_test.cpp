// The process-wide display colours change while displays read them: every
// read sees one whole set.
#include "frontend/display/display_colors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ridgel::test {
namespace {

// Every field gets the same value, so a read that mixes two stores shows up as fields that differ.
DisplayColors uniform(int32_t c) {
  DisplayColors s;
  s.minutiae = s.matchedMinutiae = s.segments = s.matchedSegments = s.directions = s.matchedDirections = c;
  return s;
}

// Compares each of the other five fields with minutiae, so any one odd field makes the set
// non-uniform.
bool isUniform(const DisplayColors& s) {
  const int32_t c = s.minutiae;
  return s.matchedMinutiae == c && s.segments == c && s.matchedSegments == c && s.directions == c &&
         s.matchedDirections == c;
}

TEST(DisplayColorsConcurrencyTest, ReadersNeverSeeAMixOfTwoStores) {
  SharedDisplayColors shared;
  shared.store(uniform(0));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      // Writer 0 stores 0..19999 and writer 1 stores 100000..119999, so no two stores share a
      // value, and a torn read can never look uniform by chance.
      for (int i = 0; i < 20000; ++i) shared.store(uniform(w * 100000 + i));
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        if (!isUniform(shared.load())) ++torn;
      }
    });
  }
  // The writers are joined before stop is set, so the readers keep reading for the whole time
  // stores are happening.
  threads[0].join();
  threads[1].join();
  stop = true;
  threads[2].join();
  threads[3].join();
  EXPECT_EQ(0, torn.load());
}

}  // namespace
}  // namespace ridgel::test
