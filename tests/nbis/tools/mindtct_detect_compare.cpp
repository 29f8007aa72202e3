// mindtct_detect_compare: runs our minutia detection on the NBIS MINDTCT
// reference inputs, fed with the reference's binary image and final maps,
// and prints per image and overall how the candidate list (after the
// horizontal scan, when the steps dump has it, and after detection) and the
// binary image after detection agree with the reference.
//
//   mindtct_detect_compare [--data DIR] [--set product|stock] [--group NAME]
//                          [--quiet]
#include <cinttypes>
#include <cstdio>
#include <string>

#include "nbis/lfs_params.h"
#include "nbis/tools/compare_options.h"
#include "support/mindtct_detect_ref.h"
#include "support/test_data.h"

namespace {

// Prints the flags this tool accepts and returns 2, the same code main gives when the reference
// data cannot be read.
int usage() {
  std::fprintf(stderr,
               "usage: mindtct_detect_compare [--data DIR] [--set product|stock]\n"
               "                              [--group NAME] [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ridgel::test::mindtct;
  ridgel::test::mindtct::CompareOptions options;
  // Neither --stage nor --end-to-end is taken here, so either one sends the tool to usage.
  if (!ridgel::test::mindtct::parseCompareOptions(argc, argv, false, false, &options)) {
    return usage();
  }
  const auto cases = ridgel::test::mindtct::loadCompareCases("mindtct_detect_compare", options);
  if (!cases) return 2;
  const std::string& set = options.set;
  const std::string& group = options.group;
  const bool quiet = options.quiet;
  const ridgel::nbis::LFSPARMS& parms = options.parms();
  const std::string setDir = options.setDir();
  // The steps dump is looked for under DIR/steps/<set>, not inside the set's own folder;
  // runDetectCase uses it for the horizontal-scan check.
  const std::string stepsDir = options.data + "/steps/" + options.set;

  int images = 0, lists_identical = 0, h_images = 0, h_identical = 0, bins_equal = 0;
  int problems = 0, failures = 0, over_one_percent = 0;
  int64_t candidates = 0, different = 0;
  Agreement pixels;
  for (const auto& ref : *cases) {
    if (!group.empty() && ref.group != group) continue;
    // The fed pass needs the reference's binary image and final maps, so cases where the reference
    // itself failed are skipped.
    if (ref.ret != 0) continue;
    const DetectCaseResult r = runDetectCase(setDir, stepsDir, ref, parms);
    const std::string name = ref.group + "/" + ref.name;
    if (!r.problem.empty()) {
      ++problems;
      std::printf("%s: %s\n", name.c_str(), r.problem.c_str());
      continue;
    }
    // A failing detection is counted and printed, but the image stays out of every agreement total
    // below.
    if (r.ret != 0) {
      ++failures;
      std::printf("%s: detection returned %d\n", name.c_str(), r.ret);
      continue;
    }
    ++images;
    candidates += r.list.ref_count;
    different += r.list.different();
    // The 1% test uses integer arithmetic. For example, with 250 reference candidates, 3
    // differences give 300 > 250 and count, while 2 give 200 and do not. With no reference
    // candidates, any difference counts.
    if (r.list.different() * 100 > r.list.ref_count) ++over_one_percent;
    if (r.list.identical) ++lists_identical;
    // Only images whose steps dump has the horizontal-scan list are counted here, so the
    // horizontal summary can have a smaller denominator than images.
    if (r.has_horizontal) {
      ++h_images;
      if (r.horizontal.identical) ++h_identical;
    }
    pixels.add(r.binary);
    if (r.binary.allEqual()) ++bins_equal;
    // An image with no horizontal dump is not held against it. Under --quiet, only images failing
    // this test are printed.
    const bool all_good =
        r.list.identical && r.binary.allEqual() && (!r.has_horizontal || r.horizontal.identical);
    if (!quiet || !all_good) {
      // "first" and the first differing candidate are printed only when a first difference exists.
      // The bin field shows "same" or the first differing pixel.
      std::printf("%-24s list %s %d/%d (missing %d extra %d)%s%s  bin %s\n", name.c_str(),
                  r.list.identical ? "same" : "DIFF", r.list.our_count, r.list.ref_count,
                  r.list.missing, r.list.extra, r.list.first.empty() ? "" : " first ",
                  r.list.first.c_str(), r.binary.allEqual() ? "same" : r.binary.first.c_str());
      if (r.has_horizontal && !r.horizontal.identical) {
        std::printf("%-24s   after horizontal scan: first %s\n", "", r.horizontal.first.c_str());
      }
    }
  }
  std::printf("\noverall (%s%s%s):\n", set.c_str(), group.empty() ? "" : ", ", group.c_str());
  std::printf("  lists identical in order   %d/%d images\n", lists_identical, images);
  std::printf("  horizontal scan identical  %d/%d images\n", h_identical, h_images);
  std::printf("  candidates different       %" PRId64 " of %" PRId64 "; images over 1%%: %d\n", different,
              candidates, over_one_percent);
  std::printf("  binary after detection     %d/%d images equal, pixels %.5f%%\n", bins_equal,
              images, 100.0 * pixels.share());
  std::printf("  detection failures %d, cases not compared %d\n", failures, problems);

  // End to end: our maps and binarisation feed our detection.
  int e_images = 0, e_identical = 0, e_codes = 0, e_over = 0, e_bins = 0;
  int64_t e_candidates = 0, e_different = 0;
  // The second pass runs every case of the group, including those the reference failed, so that
  // return codes can be compared. Its problems are added to the same counter after the fed summary
  // has been printed, so they show only in the exit status.
  for (const auto& ref : *cases) {
    if (!group.empty() && ref.group != group) continue;
    const DetectCaseResult r = runDetectEndToEnd(setDir, ref, parms);
    if (!r.problem.empty()) {
      ++problems;
      continue;
    }
    if (r.ret != ref.ret) ++e_codes;
    // Lists are compared only when both our run and the reference returned 0.
    if (r.ret != 0 || ref.ret != 0) continue;
    ++e_images;
    e_identical += r.list.identical ? 1 : 0;
    e_bins += r.binary.allEqual() ? 1 : 0;
    e_candidates += r.list.ref_count;
    e_different += r.list.different();
    if (r.list.different() * 100 > r.list.ref_count) ++e_over;
    // Unlike the fed pass, nothing is printed per image here under --quiet, even for differing
    // lists.
    if (!quiet && !r.list.identical) {
      std::printf("end to end %-24s %d/%d (missing %d extra %d)\n",
                  (ref.group + "/" + ref.name).c_str(), r.list.our_count, r.list.ref_count,
                  r.list.missing, r.list.extra);
    }
  }
  std::printf("end to end (our maps and binarisation):\n");
  std::printf("  lists identical in order   %d/%d images, binary equal %d\n", e_identical,
              e_images, e_bins);
  std::printf("  candidates different       %" PRId64 " of %" PRId64 "; images over 1%%: %d\n", e_different,
              e_candidates, e_over);
  std::printf("  return codes differing     %d\n", e_codes);
  // The exit status reflects only cases not compared and fed detection failures. End-to-end
  // differences and return-code mismatches leave it at 0.
  return problems == 0 && failures == 0 ? 0 : 1;
}
