// Paths of the capture tests' fixture files and whole-file helpers.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace ridgel::test {

// RIDGEL_CAPTURE_FIXTURES must be defined by the build; the name is appended after a slash.
inline std::string captureFixture(const std::string& name) {
  return std::string(RIDGEL_CAPTURE_FIXTURES) + "/" + name;
}

// A missing or unreadable file yields an empty string, because the failed stream gives an empty
// iterator range.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates any old content and writes the bytes as they are, embedded zeros included, because the
// size is passed explicitly.
inline void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ridgel::test
