// Contour tests of false-minutia removal on the internal binary image: a
// minutia on a small loop, two minutiae on one island or lake, two minutiae
// on a hook.
#pragma once

#include "nbis/contour.h"
#include "nbis/minutiae.h"

namespace ridgel::nbis {

// kLoopFound when the minutia's contour closes within max_loop_len steps
// (clockwise), kTraced when it does not, kIgnore when it cannot be traced.
TraceResult on_loop(const MINUTIA& minutia, int max_loop_len, const unsigned char* bdata, int iw,
                    int ih);

// kLoopFound when the contour from each minutia reaches the other within
// max_half_loop steps (both clockwise); *loop then holds the whole loop
// (minutia 1, its half, minutia 2, its half). kTraced when not, kIgnore
// when a trace is impossible.
TraceResult on_island_lake(Contour* loop, const MINUTIA& minutia1, const MINUTIA& minutia2,
                           int max_half_loop, const unsigned char* bdata, int iw, int ih);

// kLoopFound (a hook) when the contour along the far side of minutia 1's
// edge reaches minutia 2 within max_hook_len steps (clockwise, then
// counter-clockwise); kTraced when not, kIgnore when a trace is impossible.
TraceResult on_hook(const MINUTIA& minutia1, const MINUTIA& minutia2, int max_hook_len,
                    const unsigned char* bdata, int iw, int ih);

}  // namespace ridgel::nbis
