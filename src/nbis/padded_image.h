// The grey image the map and binarisation stages read: the input framed by
// pad pixels of pad_value on every side (pad_uchar_image), then scaled to six
// bits (bits_8to6).
#pragma once

#include <cstddef>
#include <vector>

namespace ridgel::nbis {

// Padding every stage needs at once (get_max_padding_V2): the reach of the
// rotated DFT windows plus their offset, or of the rotated binarisation
// grids, whichever is larger.
int get_max_padding_V2(int windowsize, int windowoffset, int dirbin_grid_w, int dirbin_grid_h);

// A padded image. Beyond NBIS's frame it keeps guard rows of the pad value
// above and below: on images only a few blocks high NBIS places DFT windows
// partly above the frame and reads memory outside its buffer; here those
// reads land in the guard rows and see the pad value.
class PaddedImage {
 public:
  PaddedImage() = default;

  int width() const { return width_; }    // iw + 2 pad
  int height() const { return height_; }  // ih + 2 pad
  int pad() const { return pad_; }
  int guard_rows() const { return guard_rows_; }

  // First pixel of the padded frame; offsets from it may run guard_rows()
  // rows before the frame and after its end.
  unsigned char* data() { return buffer_.data() + origin_; }
  const unsigned char* data() const { return buffer_.data() + origin_; }

  // Every pixel, the guard rows included.
  std::vector<unsigned char>& buffer() { return buffer_; }

 private:
  friend int pad_uchar_image(PaddedImage*, const unsigned char*, int, int, int, int, int);

  std::vector<unsigned char> buffer_;
  size_t origin_ = 0;
  int width_ = 0;
  int height_ = 0;
  int pad_ = 0;
  int guard_rows_ = 0;
};

// Copies the iw x ih image into the middle of a frame of pad pixels of
// pad_value, with guard_rows extra rows above and below. Returns 0, or -160
// (pad > 0) / -580 (no pad) with NBIS's report when the buffer cannot be
// allocated or its size does not fit an int.
int pad_uchar_image(PaddedImage* out, const unsigned char* idata, int iw, int ih, int pad,
                    int pad_value, int guard_rows);

// Scales every pixel, guard rows included, from 8 to 6 bits (value / 4).
void bits_8to6(PaddedImage* image);

}  // namespace ridgel::nbis
