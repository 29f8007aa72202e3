// The BioI frame conversion: a 440 x 360 raw frame reduced by 1.25 in both
// directions by area averaging, turned a quarter turn clockwise and inverted
// into a 288 x 352 image at 500 dpi. The step tables are built once per
// process; the accumulators belong to one converter, so two readers convert
// at the same time.
#pragma once

#include <cstdint>

class BioIImageConverter {
 public:
  static constexpr int kFrameWidth = 440;
  static constexpr int kFrameHeight = 360;
  static constexpr int kFrameBytes = kFrameWidth * kFrameHeight;  // 158400
  static constexpr int kReducedWidth = 352;
  static constexpr int kReducedHeight = 288;
  static constexpr int kImageWidth = kReducedHeight;              // 288
  static constexpr int kImageHeight = kReducedWidth;              // 352
  static constexpr int kImageBytes = kImageWidth * kImageHeight;  // 101376
  // Steps of one axis walk: every input and every output boundary.
  static constexpr int kSteps = kFrameWidth + kReducedWidth;  // 792

  // Builds the process-wide step tables (thread-safe, once).
  static void prepareTables();
  // Converts frame (kFrameBytes) into image (kImageBytes).
  void convert(const uint8_t* frame, uint8_t* image);

 private:
  double accumulators_[kReducedWidth] = {};
};
