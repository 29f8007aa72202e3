// Building the candidate list during detection: making a minutia record,
// appending and removing entries, and the two rules that keep one entry per
// feature when a feature is found more than once (update_minutiae and
// update_minutiae_V2).
#pragma once

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// Result of a step that may decline a candidate (NBIS's IGNORE).
inline constexpr int kIgnore = 2;

// Reliability of a minutia found in a block with (medium) or without (high)
// low ridge flow; detection's default is the high one.
inline constexpr double kHighReliability = 0.99;
inline constexpr double kMediumReliability = 0.50;

// feature_id of minutiae taken from a loop's long axis.
inline constexpr int kLoopId = 10;

// Scan orientation a minutia was found in (SCAN_HORIZONTAL, SCAN_VERTICAL).
enum class ScanDir { kHorizontal, kVertical };

// A malloc'ed minutia record with no neighbours, or null with -230
// (reported) when memory runs out. Release with free_minutia.
int create_minutia(MINUTIA** ominutia, int x, int y, int ex, int ey, int direction,
                   double reliability, int type, int appearing, int feature_id);

// Appends minutia, growing the list by kMaxMinutiae entries when it is
// full. Returns 0, or -432 (reported) when memory runs out; the list then
// keeps its entries and the caller still owns minutia.
int append_minutia(MINUTIAE* minutiae, MINUTIA* minutia);

// Releases entry index and closes the gap. Returns 0, or -380 (reported)
// when index is out of range.
int remove_minutia(int index, MINUTIAE* minutiae);

// Adds minutia unless an entry from the front of the list already stands
// for the same feature: same type, within max_minutia_delta on both axes,
// directions at most a quarter circle apart, and either the same point or
// reachable along the entry's contour within max_minutia_delta steps.
// Returns 0 when added (the list owns it), kIgnore when not (the caller
// still owns it), or a negative code.
int update_minutiae(MINUTIAE* minutiae, MINUTIA* minutia, const unsigned char* bdata, int iw,
                    int ih, const LFSPARMS& lfsparms);

// As update_minutiae, but walks the list from the back, and when the new
// minutia lies on an entry's contour it replaces that entry if dmapval (the
// block direction at the new minutia, or kInvalidDir) favours the scan
// orientation it was found in; otherwise the new one is declined.
int update_minutiae_V2(MINUTIAE* minutiae, MINUTIA* minutia, ScanDir scan_dir, int dmapval,
                       const unsigned char* bdata, int iw, int ih, const LFSPARMS& lfsparms);

// The scan orientation suited to a block of direction imapval (0..ndirs-1):
// across the ridges, so horizontal for near-vertical ridge flow.
ScanDir choose_scan_direction(int imapval, int ndirs);

}  // namespace ridgel::nbis
