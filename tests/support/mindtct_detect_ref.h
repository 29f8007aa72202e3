// Minutia detection against the NBIS MINDTCT reference dumps: reading the
// minutia lists (detect.min, STEP sections of detect_steps.txt) and running
// our detection fed with the reference's binary image and final maps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nbis/lfs_params.h"
#include "nbis/minutiae.h"
#include "support/mindtct_ref.h"

namespace ridgel::test::mindtct {

// One line of a detect.min / remove.min file.
struct RefMinutia {
  int x = 0;
  int y = 0;
  int ex = 0;
  int ey = 0;
  int direction = 0;
  int type = 0;
  int appearing = 0;
  int feature_id = 0;

  bool operator==(const RefMinutia& o) const {
    return x == o.x && y == o.y && ex == o.ex && ey == o.ey && direction == o.direction &&
           type == o.type && appearing == o.appearing && feature_id == o.feature_id;
  }
  std::string text() const;
};

// Reads a minutia list file (8 integers a line). Bounded: at most 16 MiB
// and 100000 lines; nullopt when malformed.
std::optional<std::vector<RefMinutia>> readMinutiaFile(const std::string& path);

// The list of the "STEP name n" section of a steps file, or nullopt.
std::optional<std::vector<RefMinutia>> readStepSection(const std::string& path,
                                                       const std::string& name);

// The fields of a MINUTIAE list in the dump's form.
std::vector<RefMinutia> toRefList(const nbis::MINUTIAE& minutiae);

// Agreement of two minutia lists: equal in order, and how many entries of
// either list have no equal partner in the other (matched as multisets).
struct ListAgreement {
  int ref_count = 0;
  int our_count = 0;
  bool identical = false;
  int missing = 0;  // reference entries we lack
  int extra = 0;    // our entries the reference lacks
  std::string first;  // first differing position, empty when identical

  int different() const { return missing > extra ? missing : extra; }
};
ListAgreement compareLists(const std::vector<RefMinutia>& ours,
                           const std::vector<RefMinutia>& ref);

// Detection of one reference input, fed with NAME.bin.pgm and the final
// maps of NAME.maps.txt.
struct DetectCaseResult {
  RefCase ref;
  int ret = 0;
  std::string problem;          // a reference file missing or malformed
  ListAgreement horizontal;     // after the horizontal scan (when steps exist)
  bool has_horizontal = false;
  ListAgreement list;           // after detection against NAME.detect.min
  Agreement binary;             // image after detection against bin_detect.pgm
};

// Runs detection on one reference input of a set folder (".../product");
// stepsDir is the matching steps folder (".../steps/product") or empty.
DetectCaseResult runDetectCase(const std::string& setDir, const std::string& stepsDir,
                               const RefCase& ref, const nbis::LFSPARMS& lfsparms);

// Detection end to end: our maps and binarisation of NAME.pgm, then our
// detection, against NAME.detect.min and NAME.bin_detect.pgm. ret is the
// first failing stage's code (the reference's is ref.ret).
DetectCaseResult runDetectEndToEnd(const std::string& setDir, const RefCase& ref,
                                   const nbis::LFSPARMS& lfsparms);

}  // namespace ridgel::test::mindtct
