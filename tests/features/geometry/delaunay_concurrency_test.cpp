// The Delaunay adapter runs one qhull instance per call: several threads
// triangulating at once get the same answers as one thread alone.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "features/geometry/delaunay.h"
#include "features/geometry/delaunay_checks.h"

namespace ridgel {
namespace {

using testing_delaunay::IntPoint;

// A fixed seed gives every run the same sets, with sizes from 2 to 100. Points with i % 7 == 0
// take y % 1, which is 0, so many points fall on one line and some coincide.
std::vector<std::vector<IntPoint>> seededSets(int count) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> coord(0, 499);
  std::uniform_int_distribution<int> size(2, 100);
  std::vector<std::vector<IntPoint>> sets(count);
  for (auto& set : sets) {
    int n = size(rng);
    for (int i = 0; i < n; ++i) set.push_back({coord(rng), coord(rng) % (i % 7 == 0 ? 1 : 500)});
  }
  return sets;
}

TEST(DelaunayConcurrency, ThreadsAgreeWithSerialRun) {
  // The expected results are all computed on this thread before any worker starts.
  const auto sets = seededSets(60);
  std::vector<DelaunayTriangulation> expected(sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    auto pts = testing_delaunay::toDelaunay(sets[i]);
    triangulateDelaunay(pts.data(), int(pts.size()), &expected[i]);
  }

  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread starts at its own offset (t * 11) so that threads triangulate different sets at
    // the same moment. Each thread writes only its own mismatch slot, so no lock is needed.
    threads.emplace_back([&, t] {
      DelaunayTriangulation tri;
      for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < sets.size(); ++i) {
          size_t k = (i + t * 11) % sets.size();
          auto pts = testing_delaunay::toDelaunay(sets[k]);
          triangulateDelaunay(pts.data(), int(pts.size()), &tri);
          // Exact arrays are compared, so each thread must match the serial run corner for corner,
          // not just produce a valid triangulation.
          if (tri.corners != expected[k].corners || tri.neighbours != expected[k].neighbours)
            ++mismatches[t];
        }
      }
    });
  }
  // All threads are joined before the mismatch counts are read.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace ridgel
