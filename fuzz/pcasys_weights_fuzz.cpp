// Fuzz target: the classifier's weight-file readers (matrix, class and MLP
// weight files) on arbitrary file contents. The readers take a path, so
// each input is written to one temporary file first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "fuzz_limits.h"
#include "nbis/pcasys/weight_files.h"

namespace {

// In memory where the system offers it: a file written on every execution
// would otherwise make the disk the bottleneck.
const std::string& scratchPath() {
  static const std::string path = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/pcasys_weights_fuzz_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name.data());
  }();
  static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  const std::string& path = scratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  using namespace ridgel::nbis;
  int d1 = 0, d2 = 0;
  if (matrix_read_dims(path, &d1, &d2) == 0 && (d1 <= 0 || d2 <= 0)) std::abort();
  FloatMatrix m;
  if (matrix_read_submatrix(path, 2, 3, &m) == 0 && m.values.size() != 6) std::abort();
  ClassList classes;
  if (classes_read_subvector_ind(path, 3, &classes) == 0) {
    if (classes.classes.size() != 3) std::abort();
    for (uint8_t c : classes.classes)
      if (c >= classes.names.size()) std::abort();
  }
  MlpWeights w;
  if (readwts_np(path, &w) == 0 &&
      w.w1.size() != static_cast<size_t>(w.nhids) * static_cast<size_t>(w.ninps)) {
    std::abort();
  }
  return 0;
}
