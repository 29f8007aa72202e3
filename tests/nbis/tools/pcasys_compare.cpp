// Compares the classifier's stages with the PCASYS reference
// (data/pcasys-ref): every case of DB1_B and the SD14 samples, each stage
// fed with the reference's input. Usage: pcasys_compare [--data DIR] [--quiet]
#include <algorithm>
#include <cstdio>
#include <string>

#include "nbis/pcasys/pcasys_init.h"
#include "support/pcasys_ref.h"
#include "support/pcasys_stages_ref.h"
#include "support/test_data.h"

namespace {

using ridgel::test::pcasys::ArrayAgreement;

// Per stage, counts the cases with no unequal value and keeps the largest relative difference seen
// over all of them.
struct Totals {
  int cases = 0;
  int exact = 0;
  double maxRel = 0.0;
  void add(const ArrayAgreement& a) {
    ++cases;
    exact += a.unequal == 0 ? 1 : 0;
    maxRel = std::max(maxRel, a.maxRel);
  }
  void print(const char* name) const {
    std::printf("%-12s %3d/%3d cases bit-exact, largest relative difference %.3g\n", name, exact,
                cases, maxRel);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // This becomes empty when no data folder is found, and so does an empty --data value. Both are
  // caught after parsing.
  std::string data = ridgel::test::dataPath("pcasys-ref");
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else {
      std::fprintf(stderr, "usage: pcasys_compare [--data DIR] [--quiet]\n");
      return 2;
    }
  }
  if (data.empty()) {
    std::fprintf(stderr, "pcasys_compare: reference data not found\n");
    return 2;
  }
  ridgel::nbis::PcasysWeights weights;
  // The MLP weights are loaded once from DIR/weights/mlp/ and shared by every case. A load failure
  // stops the tool with 2.
  if (ridgel::nbis::pcasys_init(ridgel::nbis::pcasys_default_parms_mlp(data + "/weights/mlp/"),
                                &weights) != 0) {
    std::fprintf(stderr, "pcasys_compare: cannot load the MLP weights\n");
    return 2;
  }
  Totals rors, angles, rgar, features, outputs;
  int coresEqual = 0, trialsEqual = 0, placementsEqual = 0, windowsEqual = 0, fallbacks = 0;
  long long enhancedValues = 0, enhancedUnequal = 0;
  double enhancedMaxDiff = 0.0;
  int roads = 0, roadClassEqual = 0, roadConfEqual = 0;
  int conupEqual = 0, conupAllOnesEqual = 0, conups = 0;
  int cases = 0, mlpAgree = 0, finalAgree = 0, confAgree = 0;
  for (const char* set : ridgel::test::pcasys::kRefSets) {
    const std::string setDir = data + "/" + set;
    // Each reference set lists its case ids in summary.tsv. Every id is run with its reference
    // folder and its input image.
    for (const auto& id : ridgel::test::pcasys::readSummaryIds(setDir + "/summary.tsv")) {
      const auto s = ridgel::test::pcasys::runStages(
          setDir + "/" + id, ridgel::test::pcasys::inputImagePath(data, set, id), weights);
      // A case that cannot be run is printed and left out of cases and all totals.
      if (!s.problem.empty()) {
        std::printf("%s/%s: %s\n", set, id.c_str(), s.problem.c_str());
        continue;
      }
      ++cases;
      rors.add(s.rors);
      angles.add(s.angles);
      trialsEqual += s.trialsEqual ? 1 : 0;
      conupEqual += s.conupEqual ? 1 : 0;
      conupAllOnesEqual += s.conupAllOnesEqual ? 1 : 0;
      // Counts the cases whose reference has a concave-upward result, reported beside the
      // pseudo-ridge agreement.
      conups += s.refConup ? 1 : 0;
      enhancedValues += s.enhanced.values;
      enhancedUnequal += s.enhanced.unequal;
      enhancedMaxDiff = std::max(enhancedMaxDiff, s.enhanced.maxAbs);
      // The whole road runs only on some images. Its class and confidence are checked against the
      // reference's final result, with roads as the denominator.
      if (s.roadRan) {
        ++roads;
        roadClassEqual += s.roadClass == s.refFinalClass ? 1 : 0;
        roadConfEqual += s.roadConfidence == s.refFinalConfidence ? 1 : 0;
      }
      placementsEqual += s.placementEqual ? 1 : 0;
      windowsEqual += s.windowEqual ? 1 : 0;
      fallbacks += s.fallback ? 1 : 0;
      coresEqual += s.coreEqual ? 1 : 0;
      // A differing core is printed even under --quiet.
      if (!s.coreEqual) {
        std::printf("%s/%s core (%d, %d), reference (%d, %d)\n", set, id.c_str(), s.core[0],
                    s.core[1], s.refCore[0], s.refCore[1]);
      }
      rgar.add(s.rgar);
      features.add(s.features);
      outputs.add(s.mlpOutputs);
      mlpAgree += s.mlpClass == s.refMlpClass ? 1 : 0;
      finalAgree += s.finalClass == s.refFinalClass ? 1 : 0;
      confAgree += s.finalConfidence == s.refFinalConfidence ? 1 : 0;
      if (!quiet) {
        std::printf("%s/%s rors %d rgar %d fv %.3g mlp %.3g class %c/%c final %c/%c\n", set,
                    id.c_str(), s.rors.unequal, s.rgar.unequal, s.features.maxRel,
                    s.mlpOutputs.maxRel, s.mlpClass, s.refMlpClass, s.finalClass,
                    s.refFinalClass);
      }
    }
  }
  std::printf("cases %d\n", cases);
  std::printf("sgmnt trials %d/%d equal (thresholds, blocks, range, transitions)\n", trialsEqual,
              cases);
  std::printf("sgmnt place  %d/%d equal (cleaned map, centroid, edges code, centre, angle)\n",
              placementsEqual, cases);
  std::printf("sgmnt window %d/%d equal, with its foreground map (%d fall back on the centre)\n",
              windowsEqual, cases, fallbacks);
  // Equal pixels are derived as all values minus unequal ones.
  std::printf("enhnc        %lld/%lld pixels equal, largest difference %.0f grey level(s)\n",
              enhancedValues - enhancedUnequal, enhancedValues, enhancedMaxDiff);
  rors.print("rors");
  angles.print("r92 angles");
  std::printf("core         %d/%d equal (with R92's raw result and class)\n", coresEqual, cases);
  std::printf("pseudo       %d/%d equal with the reference's foreground map (%d with a "
              "concave-upward), %d/%d with an all-ones map\n",
              conupEqual, cases, conups, conupAllOnesEqual, cases);
  rgar.print("rgar");
  features.print("features");
  outputs.print("mlp outputs");
  std::printf("mlp class    %d/%d equal\n", mlpAgree, cases);
  std::printf("final class  %d/%d equal, final confidence %d/%d equal\n", finalAgree, cases,
              confAgree, cases);
  std::printf("whole road   ran on %d/%d images; final class %d/%d equal, confidence %d/%d "
              "equal\n",
              roads, cases, roadClassEqual, roads, roadConfEqual, roads);
  // Once the weights are loaded, the status is 0 whatever the agreement. Only a bad argument,
  // missing data or unloadable weights give 2.
  return 0;
}
