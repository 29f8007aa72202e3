// Contour tests of false-minutia removal on the internal binary image: a
// minutia on a small loop, two minutiae on one island or lake, two minutiae
// on a hook.
#pragma once

#include "nbis/contour_trace.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// kLoopFound when the minutia's contour closes within max_loop_len steps
// (clockwise), 0 when it does not, kIgnore when it cannot be traced.
int on_loop(const MINUTIA& minutia, int max_loop_len, const unsigned char* bdata, int iw,
            int ih);

// kLoopFound when the contour from each minutia reaches the other within
// max_half_loop steps (both clockwise); *loop then holds the whole loop
// (minutia 1, its half, minutia 2, its half). 0 when not, kIgnore when a
// trace is impossible.
int on_island_lake(Contour* loop, const MINUTIA& minutia1, const MINUTIA& minutia2,
                   int max_half_loop, const unsigned char* bdata, int iw, int ih);

// kHookFound when the contour from minutia 1's edge pixel reaches minutia 2
// within max_hook_len steps (clockwise, then counter-clockwise); 0 when
// not, kIgnore when a trace is impossible.
int on_hook(const MINUTIA& minutia1, const MINUTIA& minutia2, int max_hook_len,
            const unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
