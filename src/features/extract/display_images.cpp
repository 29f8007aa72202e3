// Quality and direction display images.
#include "features/extract/display_images.h"

#include <cmath>
#include <cstddef>

#include "features/extract/extract_parameters.h"

namespace ridgel {

namespace {

namespace ep = extract_parameters;

constexpr double kPi = 3.14159265358979323846;

// Fills block (bx, by) of the image (row length `stride`) by calling
// pixel(x, y) for each of its pixels.
template <typename Pixel>
void fillBlock(std::vector<uint8_t>& image, int stride, int bx, int by, int blockSize,
               Pixel pixel) {
  // Row y of block (bx, by) starts at (by x blockSize + y) x stride + bx x blockSize. The caller
  // must keep bx and by inside the map.
  for (int y = 0; y < blockSize; ++y) {
    uint8_t* row = image.data() + static_cast<std::size_t>(by * blockSize + y) * stride +
                   static_cast<std::size_t>(bx) * blockSize;
    for (int x = 0; x < blockSize; ++x) row[x] = pixel(x, y);
  }
}

// Pattern k of blockSize x blockSize pixels: a line through the centre at
// k x 11.25 degrees clockwise from vertical (image y down).
std::vector<uint8_t> linePattern(int k, int blockSize) {
  // Pixels off the line stay 0.
  std::vector<uint8_t> pattern(static_cast<std::size_t>(blockSize) * blockSize, 0);
  // The angle is k x 180 / kDirectionPatterns degrees. A sine step along x and a negative cosine
  // step along y turn clockwise from straight up, because image y grows downwards.
  const double theta = k * kPi / ep::kDirectionPatterns;
  const double dx = std::sin(theta);
  const double dy = -std::cos(theta);
  // Integer division means a block of 7 centres at 3, not 3.5.
  const double centre = blockSize / 2;  // a whole pixel, so axis lines stay on one row
  const int steps = 4 * blockSize;
  for (int s = -steps; s <= steps; ++s) {
    // t runs from -blockSize/2 to +blockSize/2 in steps of 1/8 pixel, which is dense enough to
    // leave no gaps. For blockSize 8 and k = 0, y runs from 8 down to 0 in column 4. The point at
    // y = 8 falls outside and is dropped, leaving rows 0 to 7.
    const double t = s * (blockSize / 2.0) / steps;
    const int x = static_cast<int>(std::lround(centre + t * dx));
    const int y = static_cast<int>(std::lround(centre + t * dy));
    if (x >= 0 && y >= 0 && x < blockSize && y < blockSize) {
      pattern[static_cast<std::size_t>(y) * blockSize + x] = ep::kPaint;
    }
  }
  return pattern;
}

// Only the pointer and dimensions are checked; entries are read unvalidated by the callers.
bool validMap(const int* map, int mapWidth, int mapHeight, int blockSize) {
  return map != nullptr && mapWidth > 0 && mapHeight > 0 && blockSize > 0;
}

}  // namespace

std::vector<uint8_t> renderQualityImage(const int* qualityMap, int mapWidth, int mapHeight,
                                        int blockSize) {
  // An invalid map yields an empty image rather than a zero-filled one.
  if (!validMap(qualityMap, mapWidth, mapHeight, blockSize)) return {};
  const int stride = mapWidth * blockSize;
  std::vector<uint8_t> image(static_cast<std::size_t>(stride) * mapHeight * blockSize, 0);
  for (int by = 0; by < mapHeight; ++by) {
    for (int bx = 0; bx < mapWidth; ++bx) {
      // Each block is one uniform grey proportional to its quality, with quality 0 giving black.
      const uint8_t grey =
          static_cast<uint8_t>(qualityMap[by * mapWidth + bx] * ep::kQualityGreyStep);
      fillBlock(image, stride, bx, by, blockSize, [grey](int, int) { return grey; });
    }
  }
  return image;
}

std::vector<uint8_t> renderDirectionImage(const int* directionMap, int mapWidth, int mapHeight,
                                          int blockSize, int numDirections) {
  if (!validMap(directionMap, mapWidth, mapHeight, blockSize) || numDirections <= 0) return {};
  std::vector<std::vector<uint8_t>> patterns;
  // One pattern per index is built per call and reused for every block.
  for (int k = 0; k < ep::kDirectionPatterns; ++k) patterns.push_back(linePattern(k, blockSize));
  const int stride = mapWidth * blockSize;
  std::vector<uint8_t> image(static_cast<std::size_t>(stride) * mapHeight * blockSize, 0);
  for (int by = 0; by < mapHeight; ++by) {
    for (int bx = 0; bx < mapWidth; ++bx) {
      const int d = directionMap[by * mapWidth + bx];
      // A block with a direction outside 0 to numDirections - 1 keeps the black fill.
      if (d < 0 || d >= numDirections) continue;
      // Integer scaling maps direction d onto a pattern index. With numDirections equal to the
      // pattern count this is the identity; with half as many directions, d = 3 picks pattern 6.
      const std::vector<uint8_t>& p = patterns[d * ep::kDirectionPatterns / numDirections];
      fillBlock(image, stride, bx, by, blockSize,
                [&p, blockSize](int x, int y) { return p[y * blockSize + x]; });
    }
  }
  return image;
}

}  // namespace ridgel
