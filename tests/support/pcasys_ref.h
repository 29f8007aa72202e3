// Readers of the PCASYS reference dumps (data/pcasys-ref, README there):
// arrays written as "name rows [cols]" followed by rows lines of values, and
// "key value..." lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ridgel::test::pcasys {

struct RefArray {
  int rows = 0;
  int cols = 0;
  std::vector<float> values;  // row-major; each value read back to its float
};

// The array headed "name rows cols" (or "name rows" for a column) in the
// file; nullopt when it is missing or short.
std::optional<RefArray> readArray(const std::string& path, const std::string& name);

// A 0/1 map headed "name rows cols" and written one row per line as digits
// without separators; nullopt when it is missing or short.
std::optional<std::vector<uint8_t>> readDigitMap(const std::string& path, const std::string& name);

// The tokens after key on the line starting with "key "; nullopt when absent.
std::optional<std::vector<std::string>> readKey(const std::string& path, const std::string& key);

// The ids in the first column of a summary TSV (header skipped).
std::vector<std::string> readSummaryIds(const std::string& path);

// The input image of a case: DB1_B's own PGM beside pcasys-ref (refDir is
// the pcasys-ref folder), or the decoded demo image of an SD14 sample.
std::string inputImagePath(const std::string& refDir, const std::string& set,
                           const std::string& id);

// The reference set folders: "db1b" (80 images) and "sd14/samples" (7).
inline const char* const kRefSets[] = {"db1b", "sd14/samples"};

}  // namespace ridgel::test::pcasys
