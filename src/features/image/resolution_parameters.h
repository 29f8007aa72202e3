// Constants of the resolution normalisation: the work resolution and the
// accepted ranges of the caller's image.
#pragma once

namespace ridgel {

// Resolution of the extractor's work image, dots per inch.
constexpr int kWorkResolutionDpi = 500;
// Accepted caller resolutions, dots per inch, both limits included.
constexpr int kMinResolutionDpi = 50;
constexpr int kMaxResolutionDpi = 5000;
// Smallest accepted width and height, pixels, of the caller's image and of
// the work image made from it.
constexpr int kMinImageSide = 20;
// Largest accepted width and height, pixels: pixel coordinates and source
// strides are 16-bit.
constexpr int kMaxImageSide = 32767;

// Results of normalizeResolution.
constexpr int kNormalizeOk = 1;
constexpr int kNormalizeBadResolution = -2;
constexpr int kNormalizeBadSize = -3;

}  // namespace ridgel
