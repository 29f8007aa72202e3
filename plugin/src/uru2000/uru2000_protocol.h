// The URU2000 reader's protocol (05ba:0002): status packets, register
// addresses and the packed image.
#pragma once

#include <cstdint>

namespace uru2000 {

constexpr int kStatusBytes = 8;
constexpr int kStatusTimeoutMs = 100;
constexpr int kTimeoutMs = 10000;
// Status byte 0.
constexpr uint8_t kStatusFinger = 2;  // byte 1: 1 finger present, else none
constexpr uint8_t kStatusImage = 1;

constexpr int kHeaderBytes = 256;
constexpr int kRawWidth = 230;
constexpr int kRawHeight = 248;
constexpr int kPackedBytes = kRawWidth * kRawHeight / 2;  // two pixels a byte
constexpr int kImageReadBytes = kHeaderBytes + kPackedBytes;  // 28776
constexpr int kImageWidth = 310;
constexpr int kImageHeight = 400;
constexpr int kResolutionDpi = 500;
constexpr int kLoopSleepMs = 50;

constexpr float kResampleParameters[8] = {0.0072f,  0.876f,  -16.8298f, -1.1676f,
                                          0.1356f,  284.0651f, 0.0f,    0.0009f};

}  // namespace uru2000
