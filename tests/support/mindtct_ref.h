// Readers of the NBIS MINDTCT reference dumps (data/mindtct-ref) and the
// comparison of our map and binarisation stages with them, block by block
// and pixel by pixel. Used by the nbis tests and the mindtct_compare tool.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"

namespace ridgel::test::mindtct {

// The whole text of a reference file of at most 16 MiB, or nullopt.
std::optional<std::string> readTextFile(const std::string& path);

// One section of a map file: "NAME mw mh", then mh rows of mw integers.
struct RefMap {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<int> values;
};

// Reads a map file (initmaps.txt, mapsteps.txt, maps.txt). Bounded: at most
// 16 MiB, 64 sections, 4096 blocks per side, values within +-1000000 and
// exactly mw * mh values per section; anything else gives nullopt.
std::optional<std::vector<RefMap>> readMapFile(const std::string& path);

// The section called name, or null.
const RefMap* findMap(const std::vector<RefMap>& maps, const std::string& name);

// One row of index.tsv.
struct RefCase {
  std::string group;  // DB1_B, DB2_B_500dpi, synthetic
  std::string name;
  int width = 0;
  int height = 0;
  int ret = 0;  // get_minutiae's return code
};

// Reads index.tsv (header line, then tab-separated rows); bounded like the
// map files. nullopt when malformed.
std::optional<std::vector<RefCase>> readIndex(const std::string& path);

// Agreement of one compared stage: cells (blocks or pixels) equal and the
// first difference in row-major order.
struct Agreement {
  int64_t total = 0;
  int64_t equal = 0;
  std::string first;  // empty when all equal

  bool allEqual() const { return total == equal && first.empty(); }
  double share() const { return total == 0 ? 1.0 : static_cast<double>(equal) / total; }
  void add(const Agreement& other);
};

Agreement compareCells(const std::vector<int>& ours, int ow, int oh, const RefMap& ref);
Agreement comparePixels(const std::vector<unsigned char>& ours, int ow, int oh,
                        const std::vector<unsigned char>& ref, int rw, int rh);

// The stages one case is compared at; keys of CaseResult::parts.
//   init.<MAP>     maps after gen_initial_maps (run end to end)
//   step.S<n>      maps after each later map step (end to end)
//   fed.S<n>       one map step fed with the reference's previous stage
//   final.<MAP>    final direction, low-contrast, low-flow, high-curve maps
//   bin.fed        binarize_V2 fed with the reference's final direction map
//   bin            binary image end to end
struct CaseResult {
  RefCase ref;
  int ret = 0;          // our return code
  std::string problem;  // a reference file missing or malformed
  std::map<std::string, Agreement> parts;
};

// Runs our stages on one reference input of a set folder (".../product").
CaseResult runCase(const std::string& setDir, const RefCase& ref, const nbis::LFSPARMS& lfsparms);

}  // namespace ridgel::test::mindtct
