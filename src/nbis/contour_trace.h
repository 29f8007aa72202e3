// Walking the edge of a ridge or valley in the internal binary image
// (1 = ridge, 0 = valley): the next contour pixel, a traced contour of up to
// N steps, a contour centred on a feature point, and the fix-up that turns a
// diagonal feature/edge pair into a 4-connected one. Shared by false-minutia
// removal and ridge counting.
#pragma once

#include <vector>

namespace ridgel::nbis {

// Results of the contour walks besides 0 (NBIS's LOOP_FOUND, IGNORE,
// INCOMPLETE; HOOK_FOUND shares LOOP_FOUND's value).
inline constexpr int kLoopFound = 1;
inline constexpr int kHookFound = 1;
inline constexpr int kIgnore = 2;
inline constexpr int kIncomplete = 3;

// Direction in which the neighbours of a contour pixel are scanned.
inline constexpr int kScanClockwise = 0;
inline constexpr int kScanCounterClockwise = 1;

// The 8 neighbour steps, clockwise from north: N, NE, E, SE, S, SW, W, NW.
inline constexpr int kNbr8Dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int kNbr8Dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// A feature's contour: its interior pixels (x, y) and, for each, the
// adjacent pixel of the opposite colour outside the feature (ex, ey).
struct Contour {
  std::vector<int> x, y, ex, ey;

  int size() const { return static_cast<int>(x.size()); }
  void clear() {
    x.clear();
    y.clear();
    ex.clear();
    ey.clear();
  }
  void push(int px, int py, int pex, int pey) {
    x.push_back(px);
    y.push_back(py);
    ex.push_back(pex);
    ey.push_back(pey);
  }
};

// Finds the contour pixel after (cur_x, cur_y) whose edge is (cur_ex,
// cur_ey), scanning its neighbours in scan_clock order and skipping exposed
// corners. False when there is none or the scan leaves the image.
bool next_contour_pixel(int* next_x, int* next_y, int* next_ex, int* next_ey, int cur_x,
                        int cur_y, int cur_ex, int cur_ey, int scan_clock,
                        const unsigned char* bdata, int iw, int ih);

// Walks up to max_len steps from the feature pixel (x_loc, y_loc) with edge
// (x_edge, y_edge), appending each pixel to *contour (cleared first).
// Returns 0 (walk ended: max_len steps or no next pixel), kLoopFound (the
// walk reached (x_loop, y_loop); the contour holds the pixels before it) or
// kIgnore (the pair is not of opposite colours, or lies outside the image).
int trace_contour(Contour* contour, int max_len, int x_loop, int y_loop, int x_loc, int y_loc,
                  int x_edge, int y_edge, int scan_clock, const unsigned char* bdata, int iw,
                  int ih);

// The contour of 2 * half_contour + 1 pixels centred on the feature pixel:
// half_contour pixels clockwise (reversed), the pixel, half_contour pixels
// counter-clockwise. Returns 0 with the contour, or kIgnore, kLoopFound or
// kIncomplete with *contour empty.
int get_centered_contour(Contour* contour, int half_contour, int x_loc, int y_loc, int x_edge,
                         int y_edge, const unsigned char* bdata, int iw, int ih);

// When the edge pixel is a diagonal neighbour of the feature pixel, moves
// one of them so that the pair stays of opposite colours but touches N, S, E
// or W. Both pixels must lie in the image.
void fix_edge_pixel_pair(int* feat_x, int* feat_y, int* edge_x, int* edge_y,
                         const unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
