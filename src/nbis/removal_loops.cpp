// Loop, island/lake and hook tests.
#include "nbis/removal_loops.h"

namespace ridgel::nbis {

namespace {

// Pairs the minutia's pixel with its edge pixel, as a trace start or as a loop target.
ContourPoint at(const MINUTIA& m) { return ContourPoint{m.x, m.y, m.ex, m.ey}; }

}  // namespace

TraceResult on_loop(const MINUTIA& minutia, int max_loop_len, const unsigned char* bdata, int iw,
                    int ih) {
  Contour contour;
  // The walk watches for the minutia's own pixel, so coming back to it is the loop. The traced
  // points are discarded.
  return trace_contour(&contour, max_loop_len, minutia.x, minutia.y, at(minutia),
                       ScanClock::kClockwise, bdata, iw, ih);
}

TraceResult on_island_lake(Contour* loop, const MINUTIA& minutia1, const MINUTIA& minutia2,
                           int max_half_loop, const unsigned char* bdata, int iw, int ih) {
  loop->clear();
  Contour half1;
  TraceResult ret = trace_contour(&half1, max_half_loop, minutia2.x, minutia2.y, at(minutia1),
                                  ScanClock::kClockwise, bdata, iw, ih);
  // Either half's kTraced or kIgnore is returned as it is, leaving *loop empty.
  if (ret != TraceResult::kLoopFound) return ret;
  Contour half2;
  ret = trace_contour(&half2, max_half_loop, minutia1.x, minutia1.y, at(minutia2),
                      ScanClock::kClockwise, bdata, iw, ih);
  if (ret != TraceResult::kLoopFound) return ret;

  loop->reserve(half1.size() + half2.size() + 2);
  // *loop is filled only after both halves have reported kLoopFound.
  loop->push_back(at(minutia1));
  loop->insert(loop->end(), half1.begin(), half1.end());
  loop->push_back(at(minutia2));
  loop->insert(loop->end(), half2.begin(), half2.end());
  return TraceResult::kLoopFound;
}

TraceResult on_hook(const MINUTIA& minutia1, const MINUTIA& minutia2, int max_hook_len,
                    const unsigned char* bdata, int iw, int ih) {
  Contour contour;
  // The walk runs along the other side of minutia 1's edge: its edge pixel
  // is the feature, the minutia pixel the edge.
  const ContourPoint start{minutia1.ex, minutia1.ey, minutia1.x, minutia1.y};
  // The same contour is reused by both walks. Any result but kTraced, a hook or an untraceable
  // start, is returned at once, so the counter-clockwise walk runs only when the clockwise one
  // found nothing.
  for (const ScanClock clock : {ScanClock::kClockwise, ScanClock::kCounterClockwise}) {
    const TraceResult ret =
        trace_contour(&contour, max_hook_len, minutia2.x, minutia2.y, start, clock, bdata, iw, ih);
    if (ret != TraceResult::kTraced) return ret;
  }
  return TraceResult::kTraced;
}

}  // namespace ridgel::nbis
