// Finds the shared real-data folder for the tests.
#include "support/test_data.h"

#include <cstdlib>
#include <sys/stat.h>

namespace ridgel::test {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  // An empty path counts as missing without calling stat. stat succeeds for folders and files
  // alike.
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string dataDir() {
  const char* env = std::getenv("RIDGEL_DATA_DIR");
  // An empty RIDGEL_DATA_DIR falls back to the built-in default, as an unset one does.
  std::string dir = (env != nullptr && env[0] != '\0') ? env : RIDGEL_DEFAULT_DATA_DIR;
  return exists(dir) ? dir : std::string();
}

std::string dataPath(const std::string& relative) {
  const std::string dir = dataDir();
  if (dir.empty()) return {};
  std::string path = dir + "/" + relative;
  return exists(path) ? path : std::string();
}

}  // namespace ridgel::test
