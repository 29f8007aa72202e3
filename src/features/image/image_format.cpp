// Image-file signatures and the detection walk over them.
#include "features/image/image_format.h"

#include <cstddef>
#include <cstdint>

namespace ridgel {

namespace {

struct Signature {
  int type;
  std::streamoff offset;
  std::size_t length;
  uint8_t bytes[8];
};

// Tried in this order; the first full match wins.
constexpr Signature kSignatures[] = {
    {kImageWsq, 0, 2, {0xFF, 0xA0}},
    {kImageBmp, 0, 2, {0x42, 0x4D}},  // "BM"
    {kImageJpeg, 0, 2, {0xFF, 0xD8}},
    {kImageJpeg2000, 0, 2, {0xFF, 0x4F}},              // codestream
    {kImageJpeg2000, 8, 4, {0x0D, 0x0A, 0x87, 0x0A}},  // JP2 signature box
    {kImageGif, 0, 3, {0x47, 0x49, 0x46}},             // "GIF"
    {kImagePng, 0, 8, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}},
    {kImageTiff, 0, 4, {0x49, 0x49, 0x2A, 0x00}},  // "II*\0"
    {kImageTiff, 0, 4, {0x4D, 0x4D, 0x00, 0x2A}},  // "MM\0*"
    {kImageFingerRecord,
     0,
     4,
     {0x46, 0x49, 0x52, 0x00}},  // "FIR\0" (ISO/IEC 19794-4, ANSI INCITS 381)
};

// Reads the signature's bytes one at a time from its offset and stops at
// the first mismatch or failed read.
bool matches(std::istream& in, const Signature& s) {
  if (!in.seekg(s.offset, std::ios::beg)) return false;
  for (std::size_t i = 0; i < s.length; ++i) {
    const std::istream::int_type c = in.get();
    if (c == std::istream::traits_type::eof() || static_cast<uint8_t>(c) != s.bytes[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

int detectImageFormat(std::istream& in) {
  for (const Signature& s : kSignatures) {
    if (matches(in, s)) return s.type;
    if (in.fail()) return kImageStreamFailed;
  }
  return in.good() ? kImageUnknown : kImageStreamFailed;
}

}  // namespace ridgel
