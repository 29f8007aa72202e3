// ByteImage: the extractor's 8-bit grey or mask raster with row access and
// its library of image operations (statistics, normalisation, morphology,
// region labelling, drawing, neighbour access).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/image/matrix_base.h"
#include "features/image/neighbours.h"

namespace ridgel {

// A width x height raster of bytes, rows back to back; pixel (x, y) is
// row(y)[x] and rows grow downwards. Copying copies the pixels. Operations
// that combine two images require equal sizes and report a mismatch instead
// of reading past either image. Not thread-safe; one image per caller.
class ByteImage : public MatrixBase {
 public:
  // An empty 0 x 0 image.
  ByteImage() = default;
  // Pixels start at 0 (callers must not rely on any value). Throws
  // std::invalid_argument for a negative side, std::bad_alloc when the image
  // does not fit in memory.
  ByteImage(int width, int height);
  ByteImage(int width, int height, uint8_t value);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t pixelCount() const { return pixels_.size(); }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  // REQUIRES: 0 <= y < height().
  uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  // REQUIRES: contains(x, y).
  uint8_t& at(int x, int y) { return row(y)[x]; }
  uint8_t at(int x, int y) const { return row(y)[x]; }

  // ---- Packed copies and files ----------------------------------------
  // Copies width x height packed bytes from buffer into the image.
  void loadRows(const uint8_t* buffer);
  // Copies the pixels, packed, into buffer (width x height bytes).
  void copyOut(uint8_t* buffer) const;
  // Exchanges row i with row height - 1 - i.
  void flipVertical();
  // Text dump: each pixel as "%3d " and a newline after each row. Returns
  // false, writing nothing, when the file cannot be opened.
  bool dumpText(const std::string& path) const;
  // Binary dump of the packed pixels. Returns false when the file cannot be
  // opened.
  bool dumpRaw(const std::string& path) const;

  // ---- Statistics (an empty image gives 0) ----------------------------
  uint8_t maxValue() const;
  uint8_t minValue() const;
  int64_t countValue(uint8_t v) const;
  double mean() const;
  // Population standard deviation.
  double stdDev() const;

  // ---- Pixel-wise operations in place ---------------------------------
  void invert();
  void replaceValue(uint8_t from, uint8_t to);
  // 255 where a pixel is above t, else 0.
  void threshold(int t);
  // p becomes (p - min) x 255 / (max - min); a constant image is unchanged.
  void normaliseMinMax();
  // Moves the mean and variance to the targets: with image mean m and
  // variance s, d = sqrt(targetVariance x (p - m)^2 / s), and p becomes
  // targetMean + d above m, targetMean - d otherwise, truncated and kept in
  // 0..255. A constant image (s = 0) becomes targetMean everywhere.
  void normaliseMeanVariance(double targetMean, double targetVariance);
  // Every pixel d above floor becomes d + (d - floor) x gain / (200 - floor),
  // kept in 0..255. With floor = 200 the image is unchanged.
  void stretchAbove(int gain, int floor);
  // this = 255 where other is non-zero. False (nothing changed) on a size
  // mismatch.
  bool markNonzero(const ByteImage& other);
  // this = source where mask is 255. False on a size mismatch.
  bool copyWhere(const ByteImage& source, const ByteImage& mask);
  // this = min(this + other, 255). False on a size mismatch.
  bool addSaturating(const ByteImage& other);

  // ---- New images (nullopt when the arguments do not fit the image) ---
  // Columns x0..x1 - 1 and rows y0..y1 - 1; requires 0 <= x0 <= x1 <= width
  // and 0 <= y0 <= y1 <= height.
  std::optional<ByteImage> subImage(int x0, int x1, int y0, int y1) const;
  // 255 where both images hold v, else 0.
  std::optional<ByteImage> bothEqual(const ByteImage& other, uint8_t v) const;
  // abs(this - other).
  std::optional<ByteImage> absDifference(const ByteImage& other) const;
  // max(this - other, 0).
  std::optional<ByteImage> subtractSaturating(const ByteImage& other) const;
  // Each pixel the integer mean of the (2r + 1) x (2r + 1) window pixels
  // inside the image; r must not be negative.
  std::optional<ByteImage> boxMean(int r) const;
  // (width / n) x (height / n) cells, each the maximum (mode 1), the
  // minimum (mode 0) or the truncated mean (any other mode) of its n x n
  // block; n must be positive.
  std::optional<ByteImage> blockReduce(int n, int mode) const;
  // Absolute difference of the dilation and the erosion by a 3 x 3 element
  // of ones.
  ByteImage morphologicalGradient() const;

  // ---- Morphology in place --------------------------------------------
  // Grey dilation: each pixel becomes the largest pixel at (x - dx, y - dy)
  // over the non-zero entries of element, whose entry (i, j) stands for
  // dx = i - element.width() / 2, dy = j - element.height() / 2; positions
  // outside the image are skipped, 0 when none remains.
  void dilate(const ByteImage& element);
  // Grey erosion: the smallest pixel at (x + dx, y + dy); 255 when none.
  void erode(const ByteImage& element);

  // ---- Regions --------------------------------------------------------
  // Replaces every non-zero pixel by the id (2 .. n + 1) of its 4-connected
  // region and returns n; zero pixels stay 0. A byte holds at most the ids
  // 2..255, so regions found after the first 254 (in scan order of their
  // first pixel) become 0 and are not counted; pixels that would need a
  // region label past the union table's capacity become 0 too.
  int labelComponents();
  // Mean column and row of the pixels equal to v: true. None: false with
  // x = y = -1.
  bool centroidOfValue(uint8_t v, float& x, float& y) const;
  // Sum of the pixels at Chebyshev distance exactly r from (x, y); 0 when
  // the 5 x 5 window around (x, y) is not wholly inside the image.
  int ringSum(int x, int y, int r) const;

  // ---- Drawing --------------------------------------------------------
  // First and last row and first and last column = v.
  void drawFrame(uint8_t v);
  // Pixels closer to the centre than (width - 1) / 2 + 1 get v, others 0.
  void fillDisc(uint8_t v);
  // Bresenham line from (x0, y0) to (x1, y1) in v, clipped to the image.
  void drawLine(int x0, int y0, int x1, int y1, uint8_t v);

  // ---- Neighbours (directions of neighbours.h) -------------------------
  bool neighbourInside(int direction, PackedPoint p) const;
  PackedPoint neighbourPoint(int direction, PackedPoint p) const;
  // The neighbour's pixel; 0 outside the image or for an unknown direction.
  uint8_t neighbourValue(int direction, PackedPoint p) const;
  // The first direction, in order 0..7, whose neighbour inside the image
  // holds v: true with *direction set; false when none does.
  bool findNeighbourWithValue(uint8_t v, PackedPoint p, int* direction) const;
  // How many of the eight neighbours inside the image hold v.
  int countNeighboursWithValue(uint8_t v, PackedPoint p) const;

 private:
  bool sameSize(const ByteImage& other) const {
    return width_ == other.width_ && height_ == other.height_;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace ridgel
