// NBIS's minutia records (MINUTIA, MINUTIAE) as the detector hands them out:
// plain C records allocated with malloc, released with free_minutiae.
#pragma once

namespace ridgel::nbis {

inline constexpr int kBifurcation = 0;  // MINUTIA::type
inline constexpr int kRidgeEnding = 1;
inline constexpr int kDisappearing = 0;  // MINUTIA::appearing
inline constexpr int kAppearing = 1;

// Initial capacity of a detection's list (MAX_MINUTIAE); it grows by as much.
inline constexpr int kMaxMinutiae = 1000;

struct MINUTIA {
  int x;  // pixel position, origin top-left
  int y;
  int ex;  // the edge pixel paired with (x, y), an 8-neighbour
  int ey;
  int direction;  // 0..2*num_directions-1, 0 pointing up, clockwise
  double reliability;
  int type;       // kRidgeEnding or kBifurcation
  int appearing;  // kAppearing or kDisappearing
  int feature_id;
  int* nbrs;          // num_nbrs indices into the list, or null
  int* ridge_counts;  // num_nbrs ridge counts, or null
  int num_nbrs;
};

struct MINUTIAE {
  int alloc;  // capacity of list
  int num;    // minutiae in list
  MINUTIA** list;
};

// Makes an empty list with room for max_minutiae entries. Returns 0, or -430
// / -431 (NBIS's codes) when memory runs out. The caller releases *ominutiae
// with free_minutiae.
int alloc_minutiae(MINUTIAE** ominutiae, int max_minutiae);

// Releases one minutia with its neighbour arrays; null is ignored.
void free_minutia(MINUTIA* minutia);

// Releases the list, every minutia in it and their neighbour arrays; null is
// ignored.
void free_minutiae(MINUTIAE* minutiae);

}  // namespace ridgel::nbis
