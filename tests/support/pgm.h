// Reader of binary 8-bit PGM (P5) files for tests and benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ridgel::test {

struct PgmImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height bytes, rows back to back
};

// Reads a P5 file with a maximum value of at most 255 (comments allowed in
// the header). Returns nullopt for a missing, truncated or malformed file, or
// one whose sides exceed 65535 pixels.
std::optional<PgmImage> readPgm(const std::string& path);

}  // namespace ridgel::test
