// The library's process-wide classifier: set up once from a weights folder,
// shared by every extractor that classifies, released when the last of them
// lets it go. All three calls may come from any thread.
#pragma once

#include <cstdint>

#include "nbis/pcasys/classifiers.h"
#include "nbis/pcasys/pcasys_init.h"
#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// Longest weights folder kept (longer ones are cut).
constexpr int kPcasysFolderLength = 500;

// Sets up the classifier with the built-in set and the weight files in
// folder (prefixed to each file name unchanged), or finds it set up (the
// folder is then ignored), and takes one reference to it. 0, or -1 when the
// weights cannot be loaded; no reference is taken then.
int pcasys_lib_init(const char* folder);

// Sets up the classifier with a chosen parameter set (for tools and tests),
// or finds it set up, and takes one reference. 0, or -1 when the set's
// weights cannot be loaded.
int pcasys_lib_init_parms(const PcasysParms& parms);

// Class index into "ALRSTW" and its confidence (0..1) for a w x h 8-bit
// image, placed on a white canvas of at least 512 x 480. 0, or -1 when the
// classifier is not set up or cannot classify the image.
int pcasys_classify(const uint8_t* image, int w, int h, int* classIndex, float* confidence);

// The whole road on a canvas of at least 512 x 480 with a loaded set:
// segmentation, enhancement, orientations, core, registration, features,
// network, pseudo-ridge tracing and combination. Class index -1 when the canvas cannot be
// classified (smaller than 512 x 480 or beyond the segmenter's size limits).
NetworkResult classifyCanvas(const PcasysWeights& weights, const uint8_t* canvas, int cw, int ch);

// Gives back one reference; the last one releases the whole state.
void pcasys_lib_free();

// True while some reference is held.
bool pcasys_lib_ready();

}  // namespace ridgel::nbis
