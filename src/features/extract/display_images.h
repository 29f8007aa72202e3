// Display images of the detector's block maps: the quality map in grey
// steps and the direction map as line patterns, 8 x 8 pixels per block.
#pragma once

#include <cstdint>
#include <vector>

namespace ridgel {

// blockSize x mapWidth by blockSize x mapHeight pixels; each block filled
// with its quality value (0..4) times 63.
std::vector<uint8_t> renderQualityImage(const int* qualityMap, int mapWidth, int mapHeight,
                                        int blockSize);

// The same geometry; each block holds a one-pixel line of 255 through its
// centre along the block's ridge direction (direction 0 vertical, turning
// clockwise by 180 / numDirections degrees a unit), drawn from 16 patterns
// 11.25 degrees apart; blocks of an invalid direction stay 0.
std::vector<uint8_t> renderDirectionImage(const int* directionMap, int mapWidth, int mapHeight,
                                          int blockSize, int numDirections);

}  // namespace ridgel
