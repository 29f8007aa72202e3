// Fuzz target: image-file type detection from a file's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "features/image/image_format.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  // The input bytes are wrapped in a string stream, since detection reads from a stream.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const int type = ridgel::detectImageFormat(in);
  // Any result outside the range from kImageStreamFailed to kImageFingerRecord aborts, so the
  // fuzzer records the input.
  if (type < ridgel::kImageStreamFailed || type > ridgel::kImageFingerRecord) std::abort();
  return 0;
}
