// Image-file type detection from a file's first bytes. Thread-safe for
// distinct streams.
#pragma once

#include <istream>

namespace ridgel {

// Type codes of detectImageFormat.
enum ImageFileType : int {
  kImageStreamFailed = -1,
  kImageUnknown = 0,
  kImageBmp = 1,
  kImageJpeg = 2,
  kImageTiff = 3,
  kImageGif = 4,
  kImagePng = 5,
  kImageJpeg2000 = 6,
  kImageWsq = 7,
  kImageFingerRecord = 8,
};

// Tells an image file's type from its first bytes. The signatures are
// tried in a fixed order (WSQ, BMP, JPEG, JPEG 2000 codestream, JP2
// signature box at offset 8, GIF, PNG, TIFF little- and big-endian, finger
// image record), each read from its offset one byte at a time until the
// first mismatch; the first full match gives its code. Returns
// kImageUnknown (0) when none matches, kImageStreamFailed (-1) as soon as
// the stream fails (a file too short for a signature being tried, or a read
// error). Moves the read position; the caller seeks before reading the file.
int detectImageFormat(std::istream& in);

}  // namespace ridgel
