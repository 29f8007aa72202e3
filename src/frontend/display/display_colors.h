// The six colours of the biometric display and the process-wide set that
// RdSetBiometricDisplayColors changes.
#pragma once

#include <cstdint>
#include <mutex>

namespace ridgel {

// 0xRRGGBB colours; kDoNotDraw suppresses the element. A plain value: the
// drawing code works on a copy taken once per call.
struct DisplayColors {
  static constexpr int32_t kDoNotDraw = 0x1FFFFFFF;

  int32_t minutiae = 0xFF0000;
  int32_t matchedMinutiae = 0xFF00FF;
  int32_t segments = 0x00FF00;
  int32_t matchedSegments = 0xFF00FF;
  int32_t directions = 0x0000FF;
  int32_t matchedDirections = 0xFF00FF;

  static bool drawn(int32_t colour) { return colour != kDoNotDraw; }
};

// The process's colours, starting at the defaults. Thread-safe: the set is
// read and written whole under a mutex, so a reader always gets one set as
// some store left it, never a mix of two stores. Drawing reads it once per
// call, so the lock is cheap.
class SharedDisplayColors {
 public:
  SharedDisplayColors() = default;
  SharedDisplayColors(const SharedDisplayColors&) = delete;
  SharedDisplayColors& operator=(const SharedDisplayColors&) = delete;

  DisplayColors load() const;
  void store(const DisplayColors& colors);

 private:
  mutable std::mutex mutex_;
  DisplayColors colors_;
};

SharedDisplayColors& displayColors();

}  // namespace ridgel
