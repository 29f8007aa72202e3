// Plain-structure images of the enrollment module: the 8-bit Raster and the
// 16-bit Raster16 (marks and labels), with the operations that create, copy,
// reshape and combine them pixel by pixel.
//
// Conventions of the whole toolkit:
//  - records are made by the functions here and released by their free
//    function; every operation that returns a raster hands a new one to the
//    caller, or null when the arguments are unusable or memory ran out;
//  - in-place operations return 1 on success and 0 on failure (null record,
//    sizes that differ) and then leave their rasters unchanged;
//  - nothing here keeps state between calls, so separate rasters may be
//    worked on from separate threads at once.
// Pixel (x, y) is rows[y][x]; x is the column (0 at the left), y the row
// (0 at the top).
#pragma once

#include <cstdint>

namespace ridgel {

struct Raster {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* data = nullptr;   // width * height pixels, rows back to back
  uint8_t** rows = nullptr;  // rows[y] points at the first pixel of row y
};

struct Raster16 {
  int32_t width = 0;
  int32_t height = 0;
  int16_t* data = nullptr;
  int16_t** rows = nullptr;
};

// Largest pixel count of one raster; bigger requests fail.
inline constexpr int64_t kMaxRasterPixels = int64_t{1} << 28;

// ---- Creation, copies and reshaping ----------------------------------------

// New raster with pixels not initialised; null for negative or huge sizes.
Raster* newRaster(int32_t width, int32_t height);
void freeRaster(Raster* raster);
int32_t fillRaster(Raster* raster, int32_t value);  // low 8 bits of value
// Copies the pixels; the two rasters must have the same size (0 otherwise).
int32_t copyRaster(Raster* destination, const Raster* source);
Raster* cloneRaster(const Raster* raster);
// Copy of width * height row-major caller bytes.
Raster* rasterFromBuffer(const uint8_t* bytes, int32_t width, int32_t height);
// Each pixel takes the low 8 bits of the corresponding int.
Raster* rasterFromInts(const int32_t* values, int32_t width, int32_t height);
int32_t fillRasterFromInts(Raster* raster, const int32_t* values);
// (width + 2n) x (height + 2n) raster of fill with the source at (n, n).
Raster* paddedRaster(const Raster* raster, int32_t border, int32_t fill);
// Copies source with its top-left corner at (x, y), clipped to destination.
int32_t pasteRaster(Raster* destination, const Raster* source, int32_t x, int32_t y);
// Columns x0..x1-1 of rows y0..y1-1; null unless the rectangle lies inside.
Raster* cropRaster(const Raster* raster, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
Raster* transposeRaster(const Raster* raster);  // out[x][y] = in[y][x]
// height x width raster with out[width - 1 - x][y] = in[y][x].
Raster* rotateRaster90(const Raster* raster);
int32_t flipRasterRows(Raster* raster);  // upside down, in place
// Every second pixel of every second row: (width + 1) / 2 x (height + 1) / 2.
Raster* halfScaleRaster(const Raster* raster);
// Scales a block map up to W x H by pixel replication with factors
// ceil(W / width) and ceil(H / height).
Raster* resizeBlocks(const Raster* raster, int32_t width, int32_t height);
// Sets the frame of width n (clipped to the raster) to value.
int32_t setRasterBorder(Raster* raster, int32_t n, int32_t value);
// Text dump: "%3d " per pixel, a newline after each row.
int32_t writeRasterText(const Raster* raster, const char* path);

// ---- Pixel operations (in place unless a new raster is returned) ------------

int32_t replaceValue(Raster* raster, int32_t oldValue, int32_t newValue);
int32_t countValue(const Raster* raster, int32_t value);
// Mean column and row of the pixels equal to value: 1; none: -1, -1 and 0.
int32_t centroidOfValue(const Raster* raster, int32_t value, float* x, float* y);
int32_t andRaster(Raster* raster, const Raster* other);     // 255 where both nonzero
int32_t setWhereZero(Raster* raster, const Raster* other);  // 255 where other is 0
// pixel = (weight * pixel + other) / (weight + 1) in integers; weight >= 0.
int32_t blendRaster(Raster* raster, const Raster* other, int32_t weight);
int32_t addSaturate(Raster* raster, const Raster* other);
int32_t invertRaster(Raster* raster);
int32_t shiftRasterRight(Raster* raster, int32_t n);  // by n mod 32 bits
int32_t shiftRasterLeft(Raster* raster, int32_t n);   // keeps the low 8 bits
// New raster: below where the pixel is less than t, else above.
Raster* thresholdRaster(const Raster* raster, int32_t t, int32_t below, int32_t above);
// Nothing when lo >= hi; else 0 below lo, 255 above hi, linear in between.
int32_t stretchRange(Raster* raster, int32_t lo, int32_t hi);
// Stretches min..max to 0..255; a constant raster is left as it is (0).
int32_t normalizeMinMax(Raster* raster);
// Moves the mean to M0 and the variance to V0; a constant raster becomes M0.
int32_t normalizeMeanVariance(Raster* raster, double targetMean, double targetVariance);
// Nearest integer, halves rounded towards zero (2.5 -> 2, -2.5 -> -2).
int32_t roundNearest(double x);

// ---- 16-bit rasters ------------------------------------------------------------

Raster16* newRaster16(int32_t width, int32_t height);
void freeRaster16(Raster16* raster);
int32_t clearRaster16(Raster16* raster, uint8_t byte);  // every byte of the pixels
int32_t fillRaster16(Raster16* raster, int32_t value);
int32_t raster16FromRaster(Raster16* raster16, const Raster* raster);  // same size
int32_t raster16FromBytes(Raster16* raster16, const uint8_t* bytes);  // width * height bytes
int32_t pasteRaster16(Raster16* destination, const Raster16* source, int32_t x, int32_t y);
int32_t replaceValue16(Raster16* raster, int32_t oldValue, int32_t newValue);
Raster16* cropRaster16(const Raster16* raster, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
int32_t writeRaster16Text(const Raster16* raster, const char* path);

}  // namespace ridgel
