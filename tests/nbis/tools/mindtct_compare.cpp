// mindtct_compare: runs our map and binarisation stages on the NBIS MINDTCT
// reference inputs and prints, per image and overall, the share of equal
// blocks or pixels at each stage and the first difference.
//
//   mindtct_compare [--data DIR] [--set product|stock] [--group NAME]
//                   [--stage PREFIX] [--quiet]
//
// DIR defaults to the shared data folder's mindtct-ref. PREFIX selects the
// stages whose key starts with it: init., step.S<n> (end to end), fed.S<n>
// (one step fed with the reference's previous stage), final., bin.fed
// (binarisation fed with the reference maps), bin (end to end).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "nbis/lfs_params.h"
#include "nbis/tools/compare_options.h"
#include "support/mindtct_ref.h"
#include "support/test_data.h"

namespace {

using ridgel::test::mindtct::Agreement;

int usage() {
  std::fprintf(stderr,
               "usage: mindtct_compare [--data DIR] [--set product|stock] [--group NAME]\n"
               "                       [--stage PREFIX] [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ridgel::test::mindtct::CompareOptions options;
  if (!ridgel::test::mindtct::parseCompareOptions(argc, argv, true, false, &options)) {
    return usage();
  }
  const auto cases = ridgel::test::mindtct::loadCompareCases("mindtct_compare", options);
  if (!cases) return 2;
  const std::string& set = options.set;
  const std::string& group = options.group;
  const bool quiet = options.quiet;
  const ridgel::nbis::LFSPARMS& parms = options.parms();
  const std::string setDir = options.setDir();
  const std::string& stage = options.stage;

  struct Overall {
    Agreement cells;
    int images = 0;
    int images_equal = 0;
  };
  std::map<std::string, Overall> overall;
  int code_mismatches = 0;
  int problems = 0;
  for (const auto& ref : *cases) {
    if (!group.empty() && ref.group != group) continue;
    const auto result = ridgel::test::mindtct::runCase(setDir, ref, parms);
    if (!result.problem.empty()) {
      ++problems;
      std::printf("%s/%s: %s\n", ref.group.c_str(), ref.name.c_str(), result.problem.c_str());
      continue;
    }
    if (result.ret != ref.ret) {
      ++code_mismatches;
      std::printf("%s/%s: return code %d, reference %d\n", ref.group.c_str(), ref.name.c_str(),
                  result.ret, ref.ret);
    }
    for (const auto& [key, agreement] : result.parts) {
      if (key.compare(0, stage.size(), stage) != 0) continue;
      Overall& o = overall[key];
      o.cells.add(agreement);
      ++o.images;
      if (agreement.allEqual()) ++o.images_equal;
      if (!quiet || !agreement.allEqual()) {
        std::printf("%s/%s %-22s %9.5f%% %s\n", ref.group.c_str(), ref.name.c_str(), key.c_str(),
                    100.0 * agreement.share(),
                    agreement.first.empty() ? "" : ("first " + agreement.first).c_str());
      }
    }
  }
  std::printf("\noverall (%s%s%s):\n", set.c_str(), group.empty() ? "" : ", ", group.c_str());
  for (const auto& [key, o] : overall) {
    std::printf("  %-22s images equal %3d/%-3d  cells equal %.5f%% (%" PRId64 "/%" PRId64 ")\n", key.c_str(),
                o.images_equal, o.images, 100.0 * o.cells.share(), o.cells.equal, o.cells.total);
  }
  std::printf("  return codes differing: %d, cases not compared: %d\n", code_mismatches, problems);
  return code_mismatches == 0 && problems == 0 ? 0 : 1;
}
