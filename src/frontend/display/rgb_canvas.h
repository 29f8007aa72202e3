// Drawing primitives over a caller's RGB buffer (3 bytes a pixel: red,
// green, blue; row-major, top row first). Every pixel outside the image is
// skipped, so shapes near the border are clipped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ridgel {

// Adds 0.5 and truncates toward zero: the rounding the drawing uses
// everywhere (so -12.5 gives -12).
int roundHalfUpTruncated(double v);

class RgbCanvas {
 public:
  // rgb holds width x height x 3 bytes; width and height are positive.
  RgbCanvas(unsigned char* rgb, int width, int height) : rgb_(rgb), width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }

  // Every pixel takes the grey value of grey (width x height bytes) in its
  // three channels.
  void copyGrey(const unsigned char* grey);
  // Writes colour 0xRRGGBB at (x, y) when it lies inside the image.
  void setPixel(int x, int y, int32_t colour);
  // Every pixel with (x - cx)^2 + (y - cy)^2 <= r^2.
  void fillDisc(int cx, int cy, int r, int32_t colour);
  // The line from (x1, y1) to (x2, y2), stepping along its longer axis, both
  // ends included; a line of length zero sets no pixel.
  void drawLine(int x1, int y1, int x2, int y2, int32_t colour);
  // The circle of radius r around (cx, cy), drawn from both axes so that it
  // has no gaps.
  void drawCircle(int cx, int cy, int r, int32_t colour);

 private:
  unsigned char* rgb_;
  int width_;
  int height_;
};

}  // namespace ridgel
