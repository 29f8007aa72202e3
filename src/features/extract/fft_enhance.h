// FFT enhancement and foreground segmentation of the work image, on
// overlapping 32 x 32 windows moved in steps of 8 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "features/image/byte_image.h"

namespace ridgel {

// Window side the extractor uses, and the spectrum power of its
// enhancement.
constexpr int kFftWindow = 32;
constexpr double kFftEnhancePower = 0.5;

// Foreground mask of `image`: 255 foreground, 0 background, decided per
// block of window / 4 pixels from the window of `window` pixels around it
// (border pixels repeated). A block is background when its window is bright
// (mean above 60) and its spectrum peaks at one of the eight lowest
// off-centre frequencies. `window` must be a positive multiple of 4.
ByteImage segmentFft(const ByteImage& image, int window);

// Enhanced copy of `image`: every block whose window (pixels outside the
// image count as 255) holds at least a third of foreground pixels in `mask`
// gets the stretched back-transform of its spectrum with every coefficient
// multiplied by its own magnitude to `power`; other blocks keep their
// pixels. `mask` must be of the image's size; `window` a positive multiple of 4.
ByteImage enhanceSpectrum(const ByteImage& image, int window, const ByteImage& mask,
                          double power);

// Enhances the width x height image in place (segmentation, an 11 x 11
// dilation of the mask, enhancement) and returns the dilated 0/255
// foreground mask, width x height bytes. Throws std::bad_alloc when memory
// runs out.
std::vector<uint8_t> enhanceFft(uint8_t* image, int width, int height, double power);

}  // namespace ridgel
