// Runs the classifier's stages on one PCASYS reference case, each stage fed
// with the reference's own input, and measures the agreement: orientations
// from the enhanced image (rors), registration at the reference core (rgar),
// features from the reference's registered array (trnsfrm), MLP outputs from
// the reference's features, and the combination with the reference's
// pseudo-ridge result.
#pragma once

#include <string>

#include "nbis/pcasys/pcasys_init.h"

namespace ridgel::test::pcasys {

// Largest difference of an array against the reference, absolute and
// relative to the reference's largest magnitude.
struct ArrayAgreement {
  int values = 0;
  int unequal = 0;
  double maxAbs = 0.0;
  double maxRel = 0.0;
  void add(float ours, float ref);
  void finish(double refMagnitude);
};

struct StageAgreement {
  std::string problem;  // non-empty when a reference file is missing or malformed
  // Segmentation of the canvas of the input image: every threshold trial
  // equal, and where no threshold is in range the window and the (empty)
  // foreground map equal too.
  bool trialsEqual = false;
  bool placementEqual = false;  // cleaned map, centroid, edges code, centre and angle
  bool windowEqual = false;     // the 512 x 480 window and its 64 x 60 map
  bool fallback = false;        // no threshold in range
  ArrayAgreement enhanced;  // from the reference's segmented image, in grey levels
  // The whole road from the input image (classifyCanvas); ran only where
  // segmentation falls back on the centre.
  bool roadRan = false;
  char roadClass = '?';
  float roadConfidence = 0.0f;
  ArrayAgreement rors;
  ArrayAgreement angles;    // r92a's angle grid from the reference rors
  bool coreEqual = false;   // core and R92's raw result equal the reference's
  int core[2] = {0, 0};
  int refCore[2] = {0, 0};
  ArrayAgreement rgar;
  ArrayAgreement features;
  ArrayAgreement mlpOutputs;
  // Pseudo-ridge tracing on our ar2 with the reference's foreground map, and
  // with an all-ones map (the reference's diagnostic column).
  bool conupEqual = false;
  bool conupAllOnesEqual = false;
  bool refConup = false;
  char mlpClass = '?';
  char refMlpClass = '?';
  char finalClass = '?';    // ours, from the reference's pseudo-ridge result
  char refFinalClass = '?';
  float finalConfidence = 0.0f;
  float refFinalConfidence = 0.0f;
};

// Besides, the whole road runs on the input image where it can.
// caseDir: <set>/<id> in pcasys-ref; inputPath: the case's input image;
// weights: the MLP set's weights.
StageAgreement runStages(const std::string& caseDir, const std::string& inputPath,
                         const nbis::PcasysWeights& weights);

}  // namespace ridgel::test::pcasys
