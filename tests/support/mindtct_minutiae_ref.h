// Readers of the NBIS MINDTCT reference minutia lists (detect.min,
// remove.min, final.min) and the comparison of our removal, ridge-count and
// quality stages with them, each stage fed with the reference's input.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"
#include "support/mindtct_ref.h"

namespace ridgel::test::mindtct {

// One line of detect.min / remove.min, or the leading fields of final.min.
struct RefPostMinutia {
  int x = 0, y = 0, ex = 0, ey = 0, direction = 0, type = 0, appearing = 0, feature_id = 0;
  std::string reliability;    // final.min only: the %.17g text
  std::vector<int> nbrs;      // final.min only
  std::vector<int> ridge_counts;
};

// Reads "x y ex ey direction type appearing feature_id" lines. Bounded: at
// most 16 MiB and 100000 lines; nullopt when malformed.
std::optional<std::vector<RefPostMinutia>> readMinFile(const std::string& path);

// Reads final.min lines ("x y ex ey direction reliability type num_nbrs
// [nbr count]*"); bounded as above, at most 64 neighbours.
std::optional<std::vector<RefPostMinutia>> readFinalFile(const std::string& path);

struct MinutiaeDeleter {
  void operator()(nbis::MINUTIAE* m) const { nbis::free_minutiae(m); }
};
using MinutiaeOwner = std::unique_ptr<nbis::MINUTIAE, MinutiaeDeleter>;

// A detector list holding the reference minutiae (reliability 0).
MinutiaeOwner makeMinutiae(const std::vector<RefPostMinutia>& refs);

// The %.17g text of a double.
std::string exactText(double value);

// Agreement of one image's minutia list with the reference: entries equal
// position by position (x, y, ex, ey, direction, type, appearing,
// feature_id, and for final lists the reliability text, neighbours and
// ridge counts as selected), counted over the longer list.
struct PostListAgreement {
  int ours = 0;
  int ref = 0;
  int differing = 0;   // positions that differ, including missing ones
  std::string first;   // first difference, empty when equal

  bool equal() const { return differing == 0 && ours == ref; }
  double differingShare() const {
    const int n = ours > ref ? ours : ref;
    return n == 0 ? 0.0 : static_cast<double>(differing) / n;
  }
};

// Results of one reference input.
struct PostCaseResult {
  std::string problem;         // a reference file missing or malformed
  int remove_ret = 0;          // our removal's return code
  PostListAgreement removal;       // removal fed with detect.min and bin_detect.pgm
  Agreement removal_binary;    // the image removal leaves against bin_final.pgm
  int count_ret = 0;
  PostListAgreement final_list;    // position, direction, type of the final list
  PostListAgreement neighbours;    // neighbours and ridge counts
  PostListAgreement reliability;   // reliability text
  Agreement quality_map;       // gen_quality_map fed with the reference maps
};

// Runs removal on the reference's detected list, then ridge counts and
// reliabilities on the reference's removed list, for one input of a set
// folder (".../product") that the reference processed successfully.
PostCaseResult runPostCase(const std::string& setDir, const RefCase& ref,
                           const nbis::LFSPARMS& lfsparms);

// The whole detector (get_minutiae) on one reference input against the
// reference's final results.
struct EndToEndResult {
  std::string problem;
  int ret = 0;             // our return code
  int ours = 0;            // final minutiae
  int ref = 0;
  int matched = 0;         // exact matches on (x, y, direction, type)
  double max_reliability_diff = 0.0;  // over matched minutiae
  bool list_equal = false; // the whole final.min text, neighbours included
  Agreement quality_map;
  Agreement binary;        // against bin_final.pgm

  double precision() const { return ours == 0 ? (ref == 0 ? 1.0 : 0.0) : double(matched) / ours; }
  double recall() const { return ref == 0 ? (ours == 0 ? 1.0 : 0.0) : double(matched) / ref; }
  double f1() const {
    const double p = precision(), r = recall();
    return p + r == 0.0 ? 0.0 : 2.0 * p * r / (p + r);
  }
};

// Runs get_minutiae on the input; for an input the reference refused only
// the return code is compared.
EndToEndResult runEndToEndCase(const std::string& setDir, const RefCase& ref,
                               const nbis::LFSPARMS& lfsparms);

}  // namespace ridgel::test::mindtct
