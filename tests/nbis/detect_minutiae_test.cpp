// Minutia detection on small made-up images: directions of lines, ridge
// endings at known places, loops filled or turned into a minutia pair, the
// size errors, and a sweep of random images and maps at and near the
// smallest sizes (the contour walks run into every border).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "nbis/block_map_view.h"
#include "nbis/detect_minutiae.h"
#include "nbis/lfs_params.h"
#include "nbis/line_direction.h"
#include "nbis/minutia_list.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {
namespace {

struct MinutiaeDeleter {
  void operator()(MINUTIAE* m) const { free_minutiae(m); }
};
using List = std::unique_ptr<MINUTIAE, MinutiaeDeleter>;

List newList() {
  MINUTIAE* raw = nullptr;
  EXPECT_EQ(alloc_minutiae(&raw, kMaxMinutiae), 0);
  return List(raw);
}

// A binary image (1 = ridge) with uniform block maps.
struct Scene {
  int w;
  int h;
  std::vector<unsigned char> pixels;
  int mw;
  int mh;
  std::vector<int> direction;
  std::vector<int> low_flow;
  std::vector<int> high_curve;

  Scene(int width, int height, int dir, int curve)
      : w(width),
        h(height),
        pixels(static_cast<size_t>(width) * height, 0),
        mw((width + 7) / 8),
        mh((height + 7) / 8),
        direction(static_cast<size_t>(mw) * mh, dir),
        low_flow(static_cast<size_t>(mw) * mh, 0),
        high_curve(static_cast<size_t>(mw) * mh, curve) {}

  void fill(int x0, int y0, int x1, int y1, unsigned char v) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) pixels[static_cast<size_t>(y) * w + x] = v;
    }
  }
  unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }

  int detect(MINUTIAE* list, const LFSPARMS& parms) {
    return detect_minutiae_V2(list, pixels.data(), w, h, direction.data(), low_flow.data(),
                              high_curve.data(), mw, mh, parms);
  }
};

const MINUTIA* findAt(const MINUTIAE& list, int x, int y) {
  for (int i = 0; i < list.num; ++i) {
    if (list.list[i]->x == x && list.list[i]->y == y) return list.list[i];
  }
  return nullptr;
}

TEST(LineDirection, ZeroPointsUpAndUnitsRunClockwise) {
  struct Case {
    int tx, ty, ndirs, expected;
  };
  const Case cases[] = {
      {10, 5, 32, 0},  {15, 10, 32, 16}, {10, 15, 32, 32}, {5, 10, 32, 48},
      {15, 5, 32, 8},  {5, 5, 32, 56},   {15, 10, 16, 8},  {5, 15, 16, 20},
      {10, 10, 32, 0},  // no line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line2direction(10, 10, c.tx, c.ty, c.ndirs), c.expected)
        << c.tx << "," << c.ty << " ndirs " << c.ndirs;
  }
}

// Detection reads the block maps through views; they give every pixel the
// value pixelize_map spreads to it, also where the last column and row
// overlap their neighbours.
TEST(BlockMapView, AgreesWithPixelizeMap) {
  const std::pair<int, int> sizes[] = {{8, 8}, {9, 17}, {64, 64}, {388, 374}, {260, 492}};
  for (const auto& [w, h] : sizes) {
    const int mw = (w + 7) / 8;
    const int mh = (h + 7) / 8;
    std::vector<int> map(static_cast<size_t>(mw) * mh);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<int>(i);
    std::vector<int> pixels;
    ASSERT_EQ(pixelize_map(&pixels, w, h, map.data(), mw, mh, 8), 0);
    const BlockMapView view(map.data(), mw, mh, w, h, 8);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(view.at(x, y), pixels[static_cast<size_t>(y) * w + x]) << x << "," << y;
      }
    }
  }
}

// A vertical ridge in a field of vertical flow: the horizontal scan finds
// its top as an appearing ending pointing down the ridge's opposite way and
// its bottom as a disappearing one, with full reliability.
TEST(DetectMinutiae, EndsOfAVerticalRidgeAreRidgeEndings) {
  Scene scene(40, 40, /*dir=*/0, /*curve=*/0);
  scene.fill(18, 8, 20, 31, 1);
  List list = newList();
  ASSERT_EQ(scene.detect(list.get(), kLfsParmsProduct), 0);

  const MINUTIA* top = findAt(*list, 19, 8);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->type, kRidgeEnding);
  EXPECT_EQ(top->appearing, kAppearing);
  EXPECT_EQ(top->ex, 19);
  EXPECT_EQ(top->ey, 7);
  EXPECT_EQ(top->direction, 32);
  EXPECT_EQ(top->feature_id, 0);
  EXPECT_DOUBLE_EQ(top->reliability, kHighReliability);

  const MINUTIA* bottom = findAt(*list, 19, 31);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->type, kRidgeEnding);
  EXPECT_EQ(bottom->appearing, kDisappearing);
  EXPECT_EQ(bottom->ey, 32);
  EXPECT_EQ(bottom->direction, 0);
  EXPECT_EQ(bottom->feature_id, 1);
}

// Low-flow blocks give medium reliability; blocks without a direction give
// no minutiae.
TEST(DetectMinutiae, LowFlowLowersReliabilityAndInvalidBlocksAreSkipped) {
  Scene scene(40, 40, 0, 0);
  scene.fill(18, 8, 20, 31, 1);
  std::fill(scene.low_flow.begin(), scene.low_flow.end(), 1);
  List list = newList();
  ASSERT_EQ(scene.detect(list.get(), kLfsParmsProduct), 0);
  ASSERT_GT(list->num, 0);
  for (int i = 0; i < list->num; ++i) {
    EXPECT_DOUBLE_EQ(list->list[i]->reliability, kMediumReliability);
  }

  std::fill(scene.direction.begin(), scene.direction.end(), -1);
  List none = newList();
  ASSERT_EQ(scene.detect(none.get(), kLfsParmsProduct), 0);
  EXPECT_EQ(none->num, 0);
}

// A small lake inside a ridge in a high-curvature area is filled, so the
// ridge is whole after detection.
TEST(DetectMinutiae, SmallLakeInHighCurvatureIsFilled) {
  Scene scene(48, 48, 0, /*curve=*/1);
  scene.fill(12, 12, 35, 35, 1);
  scene.fill(22, 22, 24, 23, 0);
  List list = newList();
  ASSERT_EQ(scene.detect(list.get(), kLfsParmsProduct), 0);
  for (int y = 22; y <= 23; ++y) {
    for (int x = 22; x <= 24; ++x) EXPECT_EQ(scene.at(x, y), 1) << x << "," << y;
  }
  for (int i = 0; i < list->num; ++i) {
    const MINUTIA& m = *list->list[i];
    EXPECT_FALSE(m.x >= 21 && m.x <= 25 && m.y >= 21 && m.y <= 24) << m.x << "," << m.y;
  }
}

// A loop closes within the first half contour, so with the built-in sets
// (half contour 14, minimum loop length 20) every loop is filled. With a
// longer half contour a long, thin lake in a high-curvature area is kept
// and its two ends become a pair of bifurcations pointing along its axis.
TEST(DetectMinutiae, LongThinLakeGivesAMinutiaPair) {
  for (LFSPARMS parms : {kLfsParmsProduct, kLfsParmsV2}) {
    parms.high_curve_half_contour = 30;
    Scene scene(64, 48, 0, 1);
    scene.fill(8, 12, 55, 35, 1);
    scene.fill(26, 23, 37, 24, 0);
    const std::vector<unsigned char> before = scene.pixels;
    List list = newList();
    ASSERT_EQ(scene.detect(list.get(), parms), 0);
    EXPECT_EQ(scene.pixels, before);
    std::vector<const MINUTIA*> pair;
    for (int i = 0; i < list->num; ++i) {
      if (list->list[i]->feature_id == kLoopId) pair.push_back(list->list[i]);
    }
    ASSERT_EQ(pair.size(), 2u);
    for (const MINUTIA* m : pair) {
      EXPECT_EQ(m->type, kBifurcation);
      EXPECT_EQ(scene.at(m->x, m->y), 0);
      EXPECT_EQ(scene.at(m->ex, m->ey), 1);
    }
    const int nd = parms.num_directions;
    EXPECT_EQ((pair[0]->direction + nd) % (2 * nd), pair[1]->direction);
    EXPECT_GE(std::abs(pair[0]->x - pair[1]->x), 10);
    EXPECT_LE(std::abs(pair[0]->y - pair[1]->y), 1);
  }
}

TEST(DetectMinutiae, BuiltInSetsNeverMakeLoopPairs) {
  for (const LFSPARMS* parms : {&kLfsParmsProduct, &kLfsParmsV2}) {
    Scene scene(64, 48, 0, 1);
    scene.fill(8, 12, 55, 35, 1);
    scene.fill(26, 23, 37, 24, 0);
    List list = newList();
    ASSERT_EQ(scene.detect(list.get(), *parms), 0);
    for (int i = 0; i < list->num; ++i) EXPECT_NE(list->list[i]->feature_id, kLoopId);
  }
}

TEST(DetectMinutiae, SizeErrors) {
  Scene scene(40, 40, 0, 0);
  List list = newList();
  // Maps of another size than the image's blocks.
  EXPECT_EQ(detect_minutiae_V2(list.get(), scene.pixels.data(), 40, 40, scene.direction.data(),
                               scene.low_flow.data(), scene.high_curve.data(), 4, 5,
                               kLfsParmsProduct),
            -591);
  // An image smaller than one block.
  EXPECT_EQ(detect_minutiae_V2(list.get(), scene.pixels.data(), 7, 7, scene.direction.data(),
                               scene.low_flow.data(), scene.high_curve.data(), 1, 1,
                               kLfsParmsProduct),
            -80);
  EXPECT_EQ(list->num, 0);
}

// Random binary images and maps at and just above the smallest size, high
// curvature everywhere in half the runs, also with a half contour long
// enough for loop minutia pairs: every contour walk, loop and fill
// stays inside the image (checked by the sanitizer builds), every minutia
// lies inside with its edge pixel beside it, and a second run repeats the
// first.
TEST(DetectMinutiae, RandomSmallImagesStayInside) {
  uint32_t s = 2463534242u;
  auto next = [&s] {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  };
  const std::pair<int, int> sizes[] = {{8, 8}, {9, 13}, {8, 64}, {64, 8}, {33, 17}, {24, 24}};
  int filled = 0;  // runs that filled a loop
  int found = 0;   // minutiae found over all runs
  // A long half contour lets loops become minutia pairs too.
  LFSPARMS long_contour = kLfsParmsProduct;
  long_contour.high_curve_half_contour = 30;
  const LFSPARMS* const sets[] = {&kLfsParmsProduct, &kLfsParmsV2, &long_contour};
  for (const LFSPARMS* parms : sets) {
    for (const auto& [w, h] : sizes) {
      for (int round = 0; round < 6; ++round) {
        Scene scene(w, h, 0, 0);
        // Blobs rather than salt and pepper, so contours have some length.
        for (unsigned char& p : scene.pixels) p = (next() >> 28) < 7 ? 1 : 0;
        for (int k = 0; k < 6; ++k) {
          const int x0 = static_cast<int>(next() % w), y0 = static_cast<int>(next() % h);
          const int x1 = std::min(w - 1, x0 + static_cast<int>(next() % 8));
          const int y1 = std::min(h - 1, y0 + static_cast<int>(next() % 8));
          scene.fill(x0, y0, x1, y1, static_cast<unsigned char>(k % 2));
        }
        for (size_t b = 0; b < scene.direction.size(); ++b) {
          scene.direction[b] = static_cast<int>(next() % (parms->num_directions + 1)) - 1;
          scene.low_flow[b] = static_cast<int>(next() % 2);
          scene.high_curve[b] = round % 2 == 0 ? 1 : static_cast<int>(next() % 2);
        }
        Scene again = scene;
        const std::vector<unsigned char> before = scene.pixels;
        List list = newList();
        List list2 = newList();
        ASSERT_EQ(scene.detect(list.get(), *parms), 0) << w << "x" << h;
        ASSERT_EQ(again.detect(list2.get(), *parms), 0);
        ASSERT_EQ(list->num, list2->num);
        EXPECT_EQ(scene.pixels, again.pixels);
        filled += scene.pixels != before ? 1 : 0;
        found += list->num;
        for (int i = 0; i < list->num; ++i) {
          const MINUTIA& m = *list->list[i];
          EXPECT_TRUE(m.x >= 0 && m.x < w && m.y >= 0 && m.y < h) << m.x << "," << m.y;
          EXPECT_LE(std::abs(m.ex - m.x) + std::abs(m.ey - m.y), 1);
          EXPECT_TRUE(m.direction >= 0 && m.direction < 2 * parms->num_directions);
          EXPECT_EQ(m.x, list2->list[i]->x);
          EXPECT_EQ(m.y, list2->list[i]->y);
          EXPECT_EQ(m.direction, list2->list[i]->direction);
        }
      }
    }
  }
  // The sweep reaches loop filling and finds minutiae.
  EXPECT_GT(filled, 0);
  EXPECT_GT(found, 100);
}

}  // namespace
}  // namespace ridgel::nbis
