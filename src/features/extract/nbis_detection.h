// The detector's results held by the extractor (minutiae list, block maps,
// binary image), and the detector call itself behind a replaceable function.
#pragma once

#include <cstdint>
#include <functional>

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"

namespace ridgel {

// Everything one detection hands out. Every pointer is malloc'ed by the
// detector and owned here: the list is released with free_minutiae, the rest
// with free. Move-only.
struct NbisDetection {
  nbis::MINUTIAE* minutiae = nullptr;
  int* qualityMap = nullptr;      // 0..4 per block, 4 best
  int* directionMap = nullptr;    // -1 invalid, else 0..num_directions-1
  int* lowContrastMap = nullptr;
  int* lowFlowMap = nullptr;
  int* highCurveMap = nullptr;
  int mapWidth = 0;  // blocks
  int mapHeight = 0;
  unsigned char* binary = nullptr;  // 0 ridge, 255 valley or background
  int binaryWidth = 0;
  int binaryHeight = 0;

  NbisDetection() = default;
  ~NbisDetection() { release(); }
  NbisDetection(NbisDetection&& other) noexcept;
  NbisDetection& operator=(NbisDetection&& other) noexcept;
  NbisDetection(const NbisDetection&) = delete;
  NbisDetection& operator=(const NbisDetection&) = delete;

  // Frees everything and zeroes the sizes.
  void release();
  int minutiaCount() const { return minutiae == nullptr ? 0 : minutiae->num; }
  const nbis::MINUTIA& minutia(int i) const { return *minutiae->list[i]; }
};

// Runs minutia detection on an 8-bit image of width x height pixels at the
// given depth and pixels per mm. Returns 0 and fills `out` (which is empty on
// entry), or the detector's negative code with `out` left empty.
using MinutiaDetector =
    std::function<int(const uint8_t* image, int width, int height, int depth, double ppmm,
                      const nbis::LFSPARMS& parms, NbisDetection& out)>;

// The library's detector: NBIS MINDTCT get_minutiae.
int detectMinutiaeNbis(const uint8_t* image, int width, int height, int depth, double ppmm,
                       const nbis::LFSPARMS& parms, NbisDetection& out);

}  // namespace ridgel
