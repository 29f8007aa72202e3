// Small PCASYS data files written by tests: binary matrix files and the
// helpers that spell their big-endian fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ridgel::nbis {

inline std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + "pcasys_" + name;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

inline std::string floatBe(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return be32(bits);
}

// A binary matrix file of rows x cols with value r * 10 + c.
inline std::string binaryMatrix(int rows, int cols) {
  std::string s = "test matrix\nm b\n" + be32(static_cast<uint32_t>(rows)) +
                  be32(static_cast<uint32_t>(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s += floatBe(static_cast<float>(r * 10 + c));
  return s;
}

// A binary matrix file holding rows (each of the same length).
inline std::string binaryMatrixOf(const std::vector<std::vector<float>>& rows) {
  std::string s = "test matrix\nm b\n" + be32(static_cast<uint32_t>(rows.size())) +
                  be32(static_cast<uint32_t>(rows.empty() ? 0 : rows[0].size()));
  for (const auto& row : rows)
    for (float v : row) s += floatBe(v);
  return s;
}

}  // namespace ridgel::nbis
