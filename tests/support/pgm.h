// Reader of binary 8-bit PGM (P5) images for tests and tools.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ridgel::test {

struct PgmImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width * height bytes, row-major
};

// Reads a P5 file with maxval 255 (comments allowed in the header). Every
// read is bounded: a malformed header, a size over 1<<14 per side, or fewer
// pixel bytes than the header promises give nullopt.
std::optional<PgmImage> readPgm(const std::string& path);

}  // namespace ridgel::test
