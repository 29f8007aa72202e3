// Ownership of a detection's results and the call into get_minutiae.
#include "features/extract/nbis_detection.h"

#include <cstdlib>
#include <utility>

#include "nbis/get_minutiae.h"

namespace ridgel {

// The members start at their initialisers (null and 0), so the release() inside the assignment
// frees nothing here.
NbisDetection::NbisDetection(NbisDetection&& other) noexcept { *this = std::move(other); }

NbisDetection& NbisDetection::operator=(NbisDetection&& other) noexcept {
  // Without this check, release() would free the pointers and then exchange would take them back
  // as dangling values.
  if (this == &other) return *this;
  release();
  minutiae = std::exchange(other.minutiae, nullptr);
  qualityMap = std::exchange(other.qualityMap, nullptr);
  directionMap = std::exchange(other.directionMap, nullptr);
  lowContrastMap = std::exchange(other.lowContrastMap, nullptr);
  lowFlowMap = std::exchange(other.lowFlowMap, nullptr);
  highCurveMap = std::exchange(other.highCurveMap, nullptr);
  mapWidth = std::exchange(other.mapWidth, 0);
  mapHeight = std::exchange(other.mapHeight, 0);
  binary = std::exchange(other.binary, nullptr);
  binaryWidth = std::exchange(other.binaryWidth, 0);
  binaryHeight = std::exchange(other.binaryHeight, 0);
  return *this;
}

void NbisDetection::release() {
  nbis::free_minutiae(minutiae);
  minutiae = nullptr;
  // Each pointer is reset to null after it is freed. This keeps a later release(), such as the
  // destructor's, from freeing it a second time.
  for (int** map : {&qualityMap, &directionMap, &lowContrastMap, &lowFlowMap, &highCurveMap}) {
    std::free(*map);
    *map = nullptr;
  }
  std::free(binary);
  binary = nullptr;
  mapWidth = mapHeight = binaryWidth = binaryHeight = 0;
}

int detectMinutiaeNbis(const uint8_t* image, int width, int height, int depth, double ppmm,
                       const nbis::LFSPARMS& parms, NbisDetection& out) {
  // The detector fills a local object. On failure, that object's destructor frees whatever was
  // handed out, and `out` stays unchanged. binaryDepth is received but not kept.
  NbisDetection d;
  int binaryDepth = 0;
  const int ret = nbis::get_minutiae(
      &d.minutiae, &d.qualityMap, &d.directionMap, &d.lowContrastMap, &d.lowFlowMap,
      &d.highCurveMap, &d.mapWidth, &d.mapHeight, &d.binary, &d.binaryWidth, &d.binaryHeight,
      &binaryDepth, image, width, height, depth, ppmm, &parms);
  if (ret != 0) return ret;
  // The move assignment first releases anything `out` already held.
  out = std::move(d);
  return 0;
}

}  // namespace ridgel
