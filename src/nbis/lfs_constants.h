// Fixed constants of the detector and NBIS's two rounding rules, which every
// stage uses so that its results match NBIS's to the bit.
#pragma once

namespace ridgel::nbis {

inline constexpr double kPi = 3.14159265358979323846;

// Map value of a block without a usable ridge direction (INVALID_DIR).
inline constexpr int kInvalidDir = -1;

// Binary image pixel values as binarisation writes them.
inline constexpr unsigned char kWhitePixel = 255;
inline constexpr unsigned char kBlackPixel = 0;

// Pixel values after bits_8to6 lie in 0..kSixBitPixelLimit-1.
inline constexpr int kSixBitPixelLimit = 64;

// Doubles are cut to multiples of 1/kTruncScale before they are rounded or
// compared, as NBIS does for results that must not depend on the machine.
inline constexpr double kTruncScale = 16384.0;

// Floor of a block's total DFT power when its mean is taken (MIN_POWER_SUM).
inline constexpr double kMinPowerSum = 10.0;

// Strength below which a neighbourhood has no average direction; NBIS fixes
// it inside the averaging (DIR_STRENGTH_MIN) whatever the parameter set says.
inline constexpr double kAverageDirStrengthMin = 0.2;

// NBIS's sround: round half away from zero, then truncate to int.
inline int sround(double x) { return static_cast<int>(x < 0.0 ? x - 0.5 : x + 0.5); }

// NBIS's trunc_dbl_precision: x rounded half away from zero to a multiple of
// 1/scale, the integer step done in int as NBIS does.
inline double trunc_dbl_precision(double x, double scale) {
  return x < 0.0 ? static_cast<int>(x * scale - 0.5) / scale
                 : static_cast<int>(x * scale + 0.5) / scale;
}

}  // namespace ridgel::nbis
