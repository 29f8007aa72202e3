// Contours of ridge and valley features in a binary image (1 = ridge,
// 0 = valley): stepping from pixel to pixel along a feature's edge, tracing
// and searching such walks, the centred high-curvature contour around a
// minutia and the point of sharpest turn on it.
#pragma once

#include <vector>

namespace ridgel::nbis {

// A pixel on a feature's inner edge and the adjacent pixel of the opposite
// colour outside it (an N, E, S or W neighbour).
struct ContourPoint {
  int x;
  int y;
  int ex;
  int ey;
};

using Contour = std::vector<ContourPoint>;

// The way the neighbours of a contour pixel are visited.
enum class ScanClock { kClockwise, kCounterClockwise };

// Outcome of a trace along a contour.
enum class TraceResult {
  kTraced,     // stopped after max_len steps or where the contour ends
  kLoopFound,  // came back to the loop point
  kIgnore,     // the start pixels are of one colour; nothing traced
};

// 8-neighbour offsets, index 0 = north, then clockwise.
inline constexpr int kNbr8Dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int kNbr8Dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The next point on the contour after cur, found by visiting cur's
// neighbours from its edge pixel in the given turn. Exposed corners are
// stepped over. False when no neighbour qualifies or the walk would leave
// the image.
bool next_contour_pixel(ContourPoint* next, const ContourPoint& cur, ScanClock clock,
                        const unsigned char* bdata, int iw, int ih);

// Walks up to max_len steps from start (start itself is not stored) into
// contour, stopping with kLoopFound when the walk reaches (x_loop, y_loop).
TraceResult trace_contour(Contour* contour, int max_len, int x_loop, int y_loop,
                          const ContourPoint& start, ScanClock clock, const unsigned char* bdata,
                          int iw, int ih);

// True when (x_search, y_search) lies within search_len steps of start.
bool search_contour(int x_search, int y_search, int search_len, const ContourPoint& start,
                    ScanClock clock, const unsigned char* bdata, int iw, int ih);

// The contour of 2 * half_contour + 1 points centred on feature: the
// clockwise half reversed, the feature, then the counter-clockwise half,
// which ends early where it meets the far end of the first. kTraced with
// that contour, or with an empty one when either half comes up short;
// kLoopFound with the loop's points in order (the feature first) when the
// clockwise half comes back to the feature.
TraceResult get_high_curvature_contour(Contour* contour, int half_contour,
                                       const ContourPoint& feature, const unsigned char* bdata,
                                       int iw, int ih);

// The contour index where the angle between the lines to the points
// angle_edge steps before and after it is smallest, and that angle in
// radians (cut to 1/16384). False when the contour has fewer than
// 2 * angle_edge + 1 points.
bool min_contour_theta(int* min_i, double* min_theta, int angle_edge, const Contour& contour);

}  // namespace ridgel::nbis
