// Fuzz target: the "File" device's path for scrambled sample images. The
// input is read as a grey BMP file and its pixels unscrambled as the image
// relay does; the raw input, with and without the marker in front, is also
// unscrambled as a pixel buffer of any size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/capture/bmp_reader.h"
#include "frontend/capture/scrambled_image.h"
#include "bmp_header_peek.h"
#include "fuzz_limits.h"

namespace {

// Unscrambles a copy of buffer; a marked one must end with bytes 0 to 14
// equal to byte 15 and the bytes past the last XORed word untouched, an
// unmarked one unchanged.
void unscrambleChecked(const std::vector<uint8_t>& buffer) {
  std::vector<uint8_t> pixels(buffer);
  const bool marked = ridgel::isScrambledImage(pixels.data(), pixels.size());
  if (ridgel::unscrambleImage(pixels.data(), pixels.size()) != marked) std::abort();
  if (!marked) {
    if (pixels != buffer) std::abort();
    return;
  }
  const std::size_t size = pixels.size();
  const std::size_t xored = std::max((size - 4 + 3) / 4 * 4, ridgel::kScrambleMarkerSize);
  if (!std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(xored), pixels.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(xored))) {
    std::abort();
  }
  for (std::size_t i = 0; i < ridgel::kScrambleMarkerSize; ++i) {
    if (pixels[i] != pixels[ridgel::kScrambleMarkerSize]) std::abort();
  }
}

void readAndUnscramble(const std::string& bytes) {
  std::istringstream in(bytes);
  unsigned char* raw = nullptr;
  int width = 0, height = 0;
  float xDpi = 0, yDpi = 0;
  if (ridgel::fuzz::declaresLargeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return;
  if (ridgel::readBmp(in, ridgel::BmpPixelMode::kGrey, &raw, &width, &height, &xDpi, &yDpi) != 0) return;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  unscrambleChecked(std::vector<uint8_t>(raw, raw + size));
  std::free(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  readAndUnscramble(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<uint8_t> buffer(data, data + size);
  unscrambleChecked(buffer);
  const auto& marker = ridgel::scrambleMarker();
  buffer.insert(buffer.begin(), marker.begin(), marker.end());
  unscrambleChecked(buffer);
  return 0;
}
