// The DPMS readers' USB protocol: ids, vendor requests, register and block
// addresses, frame and image sizes.
#pragma once

#include <cstdint>

namespace dpms {

constexpr uint16_t kVendorA = 0x05ba;
constexpr uint16_t kVendorB = 0x045e;
constexpr uint16_t kProductUru2000 = 0x0002;  // model 0, its own driver

// Models 1 to 6 in order of their USB ids.
struct ModelId {
  uint16_t vendor;
  uint16_t product;
};
constexpr ModelId kModels[] = {
    {kVendorA, 0x0007}, {kVendorA, 0x000a}, {kVendorB, 0x00bb},
    {kVendorB, 0x00bc}, {kVendorB, 0x00bd}, {kVendorB, 0x00ca},
};
constexpr int kModelCount = 6;
// Model 3 speaks through interface index 2; every other model through 0.
constexpr int kInterfaceIndexModel3 = 2;
// Models 3 to 6 ramp the level register up at start and after each image.
inline bool rampsLevel(int model) { return model >= 3 && model <= 6; }

// Vendor requests: to the device, index 0.
constexpr int kRequestTypeIn = 0xC0;
constexpr int kRequestTypeOut = 0x40;
constexpr int kRequestRegister = 12;
constexpr int kRequestBlock = 4;
constexpr int kTimeoutMs = 10000;

constexpr int kRegisterMode = 0x07;
constexpr int kRegisterLevel = 0x20;
constexpr int kRegisterCapture = 0x4E;  // written as a register and as a block
constexpr int kBlockStatus = 0x00F0;
constexpr int kBlockTableModel1 = 0x0400;
constexpr int kBlockTableFirst = 0x0100;
constexpr int kTableChunkBytes = 256;
constexpr int kTableChunkTimeoutMs = 1000;
constexpr int kBlockChallenge = 0x2010;
constexpr int kBlockAnswer = 0x2000;
constexpr int kBlockWindow = 0x0033;
constexpr int kChallengeBytes = 16;

// Capture-register bytes around a frame.
constexpr uint8_t kCaptureArm = 0x20;
constexpr uint8_t kCaptureRead = 0x30;
constexpr uint8_t kCaptureDone = 0x80;
constexpr uint8_t kCaptureIdle = 0x12;
constexpr uint8_t kCaptureWait = 0x10;
constexpr int kCaptureTimeoutMs = 2000;

constexpr int kTouchPacketBytes = 64;
constexpr int kTouchTimeoutMs = 200;
constexpr int kFrameTimeoutMs = 2000;

constexpr int kFrameHeaderBytes = 64;
constexpr int kFrameWidth = 384;
constexpr int kFrameHeight = 289;
constexpr int kFrameBytes = kFrameHeaderBytes + kFrameWidth * kFrameHeight;  // 111040
constexpr int kImageWidth = 355;
constexpr int kImageHeight = 390;
constexpr int kImageBytes = kImageWidth * kImageHeight;  // 138450
constexpr int kResolutionDpi = 500;
constexpr int kCycleMs = 250;  // shortest capture cycle per touch
constexpr int kDetectorFactor = 10;

// The projective correction of a turned frame onto the image.
constexpr float kResampleParameters[8] = {1.5224061f,  0.1475625f,   -63.76038f,  -0.00034111f,
                                          1.1285335f,  -26.733288f, -0.00000569f, 0.0009282f};

}  // namespace dpms
