// Locates the shared real-data folder (FVC images, peer records, NBIS
// reference outputs) for tests that use it; such tests skip when it is absent.
#pragma once

#include <string>

namespace ridgel::test {

// True in the sanitizer builds, where data-driven tests check a subset of
// the reference images to keep the run short.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif

// The data folder: $RIDGEL_DATA_DIR when set, else ../shared/data beside the
// project. Returns an empty string when the folder does not exist.
std::string dataDir();

// dataDir() + "/" + relative, or an empty string when that path does not exist.
std::string dataPath(const std::string& relative);

}  // namespace ridgel::test

// Skips the current test when the named data path is missing.
#define RIDGEL_REQUIRE_DATA(var, relative)                               \
  const std::string var = ::ridgel::test::dataPath(relative);            \
  if (var.empty()) GTEST_SKIP() << "test data not found: " << (relative)
