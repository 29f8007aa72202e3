// Loop, island/lake and hook tests.
#include "nbis/removal_loops.h"

namespace ridgel::nbis {

int on_loop(const MINUTIA& minutia, int max_loop_len, const unsigned char* bdata, int iw,
            int ih) {
  Contour contour;
  return trace_contour(&contour, max_loop_len, minutia.x, minutia.y, minutia.x, minutia.y,
                       minutia.ex, minutia.ey, kScanClockwise, bdata, iw, ih);
}

int on_island_lake(Contour* loop, const MINUTIA& minutia1, const MINUTIA& minutia2,
                   int max_half_loop, const unsigned char* bdata, int iw, int ih) {
  loop->clear();
  Contour half1;
  int ret = trace_contour(&half1, max_half_loop, minutia2.x, minutia2.y, minutia1.x, minutia1.y,
                          minutia1.ex, minutia1.ey, kScanClockwise, bdata, iw, ih);
  if (ret != kLoopFound) return ret;
  Contour half2;
  ret = trace_contour(&half2, max_half_loop, minutia1.x, minutia1.y, minutia2.x, minutia2.y,
                      minutia2.ex, minutia2.ey, kScanClockwise, bdata, iw, ih);
  if (ret != kLoopFound) return ret;

  loop->push(minutia1.x, minutia1.y, minutia1.ex, minutia1.ey);
  for (int i = 0; i < half1.size(); ++i) loop->push(half1.x[i], half1.y[i], half1.ex[i], half1.ey[i]);
  loop->push(minutia2.x, minutia2.y, minutia2.ex, minutia2.ey);
  for (int i = 0; i < half2.size(); ++i) loop->push(half2.x[i], half2.y[i], half2.ex[i], half2.ey[i]);
  return kLoopFound;
}

int on_hook(const MINUTIA& minutia1, const MINUTIA& minutia2, int max_hook_len,
            const unsigned char* bdata, int iw, int ih) {
  Contour contour;
  // The walk runs along the other side of minutia 1's edge: its edge pixel
  // is the feature, the minutia pixel the edge.
  for (const int scan : {kScanClockwise, kScanCounterClockwise}) {
    const int ret = trace_contour(&contour, max_hook_len, minutia2.x, minutia2.y, minutia1.ex,
                                  minutia1.ey, minutia1.x, minutia1.y, scan, bdata, iw, ih);
    if (ret != 0) return ret;  // kHookFound (== kLoopFound) or kIgnore
  }
  return 0;
}

}  // namespace ridgel::nbis
