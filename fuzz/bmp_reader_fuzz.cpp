// Fuzz target: the BMP reader of the "File" capture device, in grey and
// colour mode. A file it accepts must come back the same through the
// writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "frontend/capture/bmp_reader.h"
#include "frontend/capture/bmp_writer.h"
#include "bmp_header_peek.h"
#include "fuzz_limits.h"

namespace {

void readOnce(const std::string& bytes, ridgel::BmpPixelMode mode) {
  std::istringstream in(bytes);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  float xDpi = 0, yDpi = 0;
  const int rc = ridgel::readBmp(in, mode, &pixels, &width, &height, &xDpi, &yDpi);
  // Any positive code, or a negative code below kBmpOutOfMemory, aborts, and the fuzzer records it
  // as a crash.
  if (rc > 0 || rc < ridgel::kBmpOutOfMemory) std::abort();
  // Pixels must be set exactly when the code is 0.
  if ((rc == 0) != (pixels != nullptr)) std::abort();
  // Only grey mode is written back, since the writer takes grey pixels.
  if (rc == 0 && mode == ridgel::BmpPixelMode::kGrey) {
    std::ostringstream out;
    if (ridgel::writeGrayBmp(pixels, width, height, false, 0, 0, out) != 0) std::abort();
    std::istringstream back(out.str());
    unsigned char* again = nullptr;
    int w2 = 0, h2 = 0;
    // The re-read must succeed with the same width and height and byte-for-byte the same pixels.
    if (ridgel::readBmp(back, mode, &again, &w2, &h2, &xDpi, &yDpi) != 0 || w2 != width || h2 != height ||
        std::memcmp(pixels, again, static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) != 0) {
      std::abort();
    }
    std::free(again);
  }
  std::free(pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs longer than kMaxInput, or declaring a large image, are dropped before any read.
  if (size > ridgel::fuzz::kMaxInput || ridgel::fuzz::declaresLargeImage(data, size)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The same bytes go through both modes, each in its own stream.
  readOnce(bytes, ridgel::BmpPixelMode::kGrey);
  readOnce(bytes, ridgel::BmpPixelMode::kColour);
  return 0;
}
