// Closing of a true/false block map (morph_TF_map): two dilations, then two
// erosions, with 4-neighbours.
#pragma once

namespace ridgel::nbis {

// Closes the mw x mh map of 0/1 values in place. Dilation sets a false block
// with a true 4-neighbour inside the map; erosion clears a true block with a
// false 4-neighbour inside the map (outside counts as true, so the border is
// not eaten away).
void morph_TF_map(int* tfmap, int mw, int mh);

}  // namespace ridgel::nbis
