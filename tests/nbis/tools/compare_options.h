// Command line and reference set shared by the MINDTCT comparison tools:
// [--data DIR] [--set product|stock] [--group NAME] [--quiet], plus
// --stage PREFIX and --end-to-end for the tools that take them.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "support/mindtct_ref.h"
#include "support/test_data.h"

namespace ridgel::test::mindtct {

struct CompareOptions {
  std::string data = dataPath("mindtct-ref");
  std::string set = "product";
  std::string group;
  std::string stage;
  bool quiet = false;
  bool endToEnd = false;

  // The reference set's folder and its parameter set.
  std::string setDir() const { return data + "/" + set; }
  const nbis::LFSPARMS& parms() const {
    return set == "stock" ? nbis::kLfsParmsV2 : nbis::kLfsParmsProduct;
  }
};

// Parses argv into *o; --stage and --end-to-end only where the tool takes
// them. False on anything else or a flag missing its value.
inline bool parseCompareOptions(int argc, char** argv, bool takesStage, bool takesEndToEnd,
                                CompareOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quiet") {
      o->quiet = true;
    } else if (arg == "--end-to-end" && takesEndToEnd) {
      o->endToEnd = true;
    } else if (i + 1 >= argc) {
      return false;
    } else if (arg == "--data") {
      o->data = argv[++i];
    } else if (arg == "--set") {
      o->set = argv[++i];
    } else if (arg == "--group") {
      o->group = argv[++i];
    } else if (arg == "--stage" && takesStage) {
      o->stage = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The cases of the chosen set, or nullopt after a message naming the tool.
inline std::optional<std::vector<RefCase>> loadCompareCases(const char* tool,
                                                            const CompareOptions& o) {
  if (o.data.empty()) {
    std::fprintf(stderr, "%s: no reference data folder\n", tool);
    return std::nullopt;
  }
  auto cases = readIndex(o.setDir() + "/index.tsv");
  if (!cases) std::fprintf(stderr, "%s: cannot read %s/index.tsv\n", tool, o.setDir().c_str());
  return cases;
}

}  // namespace ridgel::test::mindtct
