// The Hlv scanners' protocol (1491:0020 model 0, 1491:0088 model 1):
// one-byte commands on the bulk OUT endpoint, replies on the bulk IN one.
#pragma once

#include <cstdint>

namespace hlv {

constexpr uint16_t kVendor = 0x1491;
constexpr uint16_t kProductModel0 = 0x0020;
constexpr uint16_t kProductModel1 = 0x0088;

constexpr uint8_t kCommandProbe = 0xE0;
constexpr uint8_t kCommandL = 0x6C;          // 'l'
constexpr uint8_t kCommandP = 0x50;          // 'P'
constexpr uint8_t kCommandFullFrame = 0xFE;
constexpr uint8_t kCommandImage = 0x6A;      // 'j', followed by the option byte
constexpr uint8_t kDefaultOption = 180;

constexpr int kWriteTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 1000;
constexpr int kImageTimeoutMs = 2000;
constexpr int kBigPacketBytes = 512;
constexpr int kSmallPacketBytes = 64;
// Probes tried before the scanner is given up; usbMutex is let go between
// them.
constexpr int kProbeAttempts = 10;

constexpr int kImageWidth = 320;
constexpr int kImageHeight = 480;
constexpr int kImageBytes = kImageWidth * kImageHeight;  // 153600
constexpr int kModel1PrefixBytes = 10240;  // leading bytes of a model 1 reply
constexpr int kResolutionDpi = 500;
constexpr int kDetectorFactor = 10;

}  // namespace hlv
