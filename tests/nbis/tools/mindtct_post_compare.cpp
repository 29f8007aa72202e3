// mindtct_post_compare: runs our false-minutia removal, ridge counts,
// quality map and reliabilities on the NBIS MINDTCT reference inputs, each
// stage fed with the reference's previous stage, and prints per image and
// overall how many lists agree and the first difference.
//
//   mindtct_post_compare [--data DIR] [--set product|stock] [--group NAME]
//                        [--quiet] [--end-to-end]
//
// --end-to-end runs the whole detector (get_minutiae) instead and reports,
// per image, precision, recall and F1 of exact matches on (x, y, direction,
// type), the largest reliability difference of matched minutiae, and
// whether the quality map, the binary image and the whole final list agree.
#include <cinttypes>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/tools/compare_options.h"
#include "support/mindtct_minutiae_ref.h"
#include "support/test_data.h"

namespace {

using ridgel::test::mindtct::Agreement;
using ridgel::test::mindtct::PostListAgreement;

// Sums one stage's list agreement over all images: images equal, images over 1% differing, and the
// differing entries against the reference's entry count.
struct Tally {
  int images = 0;
  int equal = 0;
  int over_one_percent = 0;
  int64_t entries = 0;
  int64_t differing = 0;

  void add(const PostListAgreement& a) {
    ++images;
    equal += a.equal() ? 1 : 0;
    // Strictly over 1%, so an image at exactly 0.01 differing share is not counted.
    over_one_percent += a.differingShare() > 0.01 ? 1 : 0;
    entries += a.ref;
    differing += a.differing;
  }
  void print(const char* what) const {
    std::printf(
        "  %-22s images equal %3d/%-3d  over 1%% different %d  entries differing %" PRId64 "/%" PRId64 "\n", what,
        equal, images, over_one_percent, differing, entries);
  }
};

// Prints one stage's row for an image. Under --quiet, a stage whose list is equal is left out.
void line(const std::string& where, const char* what, const PostListAgreement& a, bool quiet) {
  if (quiet && a.equal()) return;
  std::printf("%s %-12s ours %3d ref %3d differing %3d %s\n", where.c_str(), what, a.ours, a.ref,
              a.differing, a.first.c_str());
}

// Runs the whole detector on each case of the group, scores the cases where both sides returned 0,
// and prints the summary. It returns 1 on any return-code mismatch or case not compared.
int endToEnd(const std::string& setDir, const std::vector<ridgel::test::mindtct::RefCase>& cases,
             const std::string& set, const std::string& group, const ridgel::nbis::LFSPARMS& parms,
             bool quiet) {
  std::vector<double> f1s;
  double max_rel = 0.0;
  int images = 0, lists_equal = 0, qmaps_equal = 0, binaries_equal = 0, code_mismatches = 0;
  int problems = 0;
  Agreement pixels;
  for (const auto& ref : cases) {
    if (!group.empty() && ref.group != group) continue;
    const auto r = ridgel::test::mindtct::runEndToEndCase(setDir, ref, parms);
    const std::string where = ref.group + "/" + ref.name;
    if (!r.problem.empty()) {
      ++problems;
      std::printf("%s: %s\n", where.c_str(), r.problem.c_str());
      continue;
    }
    if (r.ret != ref.ret) {
      ++code_mismatches;
      std::printf("%s: return code %d, reference %d\n", where.c_str(), r.ret, ref.ret);
      // A return-code mismatch is printed and counted, and the case is not scored.
      continue;
    }
    // When both sides failed with the same code, there is nothing to score and the image is not
    // counted.
    if (ref.ret != 0) continue;
    ++images;
    f1s.push_back(r.f1());
    max_rel = std::max(max_rel, r.max_reliability_diff);
    lists_equal += r.list_equal ? 1 : 0;
    qmaps_equal += r.quality_map.allEqual() ? 1 : 0;
    binaries_equal += r.binary.allEqual() ? 1 : 0;
    pixels.add(r.binary);
    // Under --quiet, an image is printed only for F1 below 1 or a differing quality map. A
    // differing final list or binary image alone is not printed.
    if (!quiet || r.f1() < 1.0 || !r.quality_map.allEqual()) {
      std::printf(
          "%s ours %3d ref %3d matched %3d P %.4f R %.4f F1 %.4f rel %.3g qmap %s list %s\n",
          where.c_str(), r.ours, r.ref, r.matched, r.precision(), r.recall(), r.f1(),
          r.max_reliability_diff, r.quality_map.allEqual() ? "equal" : "differs",
          r.list_equal ? "equal" : "differs");
    }
  }
  std::sort(f1s.begin(), f1s.end());
  // This takes the upper median of the sorted scores. For example, four values a ≤ b ≤ c ≤ d give
  // c, and an empty run gives 0.
  const double median_f1 = f1s.empty() ? 0.0 : f1s[f1s.size() / 2];
  std::printf("\nend to end (%s%s%s): %d images\n", set.c_str(), group.empty() ? "" : ", ",
              group.c_str(), images);
  // After sorting, the front holds the lowest F1.
  std::printf("  F1 median %.4f, lowest %.4f\n", median_f1, f1s.empty() ? 0.0 : f1s.front());
  std::printf("  largest reliability difference of matched minutiae %.3g\n", max_rel);
  std::printf("  final lists equal (neighbours, counts, reliabilities) %d/%d\n", lists_equal,
              images);
  std::printf("  quality maps equal %d/%d, binary images equal %d/%d (pixels %.5f%%)\n",
              qmaps_equal, images, binaries_equal, images, 100.0 * pixels.share());
  std::printf("  return codes differing: %d, cases not compared: %d\n", code_mismatches, problems);
  return code_mismatches == 0 && problems == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: mindtct_post_compare [--data DIR] [--set product|stock] [--group NAME] "
               "[--quiet] [--end-to-end]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ridgel::test::mindtct::CompareOptions options;
  // --end-to-end is taken here but --stage is not.
  if (!ridgel::test::mindtct::parseCompareOptions(argc, argv, false, true, &options)) {
    return usage();
  }
  const auto cases = ridgel::test::mindtct::loadCompareCases("mindtct_post_compare", options);
  if (!cases) return 2;
  const std::string& set = options.set;
  const std::string& group = options.group;
  const bool quiet = options.quiet;
  const ridgel::nbis::LFSPARMS& parms = options.parms();
  const std::string setDir = options.setDir();
  // With --end-to-end, only the whole-detector run happens; the fed stages below are skipped.
  if (options.endToEnd) return endToEnd(setDir, *cases, set, group, parms, quiet);
  Tally removal, final_list, neighbours, reliability;
  Agreement binary, quality;
  int binary_equal = 0, quality_equal = 0, problems = 0, failures = 0;
  for (const auto& ref : *cases) {
    // The fed stages need the reference's intermediate results, so cases the reference failed are
    // skipped, along with other groups.
    if (ref.ret != 0 || (!group.empty() && ref.group != group)) continue;
    const auto r = ridgel::test::mindtct::runPostCase(setDir, ref, parms);
    const std::string where = ref.group + "/" + ref.name;
    if (!r.problem.empty()) {
      ++problems;
      std::printf("%s: %s\n", where.c_str(), r.problem.c_str());
      continue;
    }
    // A failing removal or ridge count is printed and counted, but the case is still tallied and
    // printed below.
    if (r.remove_ret != 0 || r.count_ret != 0) {
      ++failures;
      std::printf("%s: return codes %d %d\n", where.c_str(), r.remove_ret, r.count_ret);
    }
    removal.add(r.removal);
    final_list.add(r.final_list);
    neighbours.add(r.neighbours);
    reliability.add(r.reliability);
    binary.add(r.removal_binary);
    quality.add(r.quality_map);
    binary_equal += r.removal_binary.allEqual() ? 1 : 0;
    quality_equal += r.quality_map.allEqual() ? 1 : 0;
    line(where, "removal", r.removal, quiet);
    line(where, "final", r.final_list, quiet);
    line(where, "neighbours", r.neighbours, quiet);
    line(where, "reliability", r.reliability, quiet);
    if (!quiet || !r.removal_binary.allEqual()) {
      std::printf("%s removal image %.5f%% %s\n", where.c_str(), 100.0 * r.removal_binary.share(),
                  r.removal_binary.first.c_str());
    }
    if (!quiet || !r.quality_map.allEqual()) {
      std::printf("%s quality map %.5f%% %s\n", where.c_str(), 100.0 * r.quality_map.share(),
                  r.quality_map.first.c_str());
    }
  }
  std::printf("\noverall (%s%s%s):\n", set.c_str(), group.empty() ? "" : ", ", group.c_str());
  removal.print("removal (fed)");
  final_list.print("final list (fed)");
  neighbours.print("neighbours + counts");
  reliability.print("reliability");
  // Every compared image adds once to each Tally, so removal.images is the image count for the
  // binary image and quality map rows too.
  std::printf("  %-22s images equal %3d/%-3d  pixels equal %.5f%%\n", "removal image", binary_equal,
              removal.images, 100.0 * binary.share());
  std::printf("  %-22s images equal %3d/%-3d  blocks equal %.5f%%\n", "quality map", quality_equal,
              removal.images, 100.0 * quality.share());
  std::printf("  failing calls: %d, cases not compared: %d\n", failures, problems);
  // Differing lists do not change the exit status. Only failing calls or cases not compared give
  // 1.
  return failures == 0 && problems == 0 ? 0 : 1;
}
