// Stage-by-stage agreement of the classifier with a PCASYS reference case.
#include "support/pcasys_stages_ref.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/classifiers.h"
#include "nbis/pcasys/core_finder.h"
#include "nbis/pcasys/enhancement.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "nbis/pcasys/pseudo_ridge.h"
#include "nbis/pcasys/orientation.h"
#include "nbis/pcasys/segmentation.h"
#include "support/pcasys_ref.h"
#include "support/pgm.h"

namespace ridgel::test::pcasys {

// Counts every pair and each exact float mismatch. It keeps the largest absolute difference,
// computed in double.
void ArrayAgreement::add(float ours, float ref) {
  ++values;
  if (ours != ref) ++unequal;
  maxAbs = std::max(maxAbs, std::fabs(static_cast<double>(ours) - ref));
}

void ArrayAgreement::finish(double refMagnitude) {
  // An all-zero reference (magnitude 0) makes maxRel fall back to maxAbs instead of dividing by
  // zero. For example, maxAbs 0.5 against a reference peaking at 250 gives maxRel 0.002.
  maxRel = refMagnitude > 0.0 ? maxAbs / refMagnitude : maxAbs;
}

namespace {

double magnitude(const std::vector<float>& v) {
  double m = 0.0;
  for (float x : v) m = std::max(m, std::fabs(static_cast<double>(x)));
  return m;
}

void compare(const std::vector<float>& ours, const std::vector<float>& ref, ArrayAgreement* a) {
  // Only the common prefix is compared.
  for (size_t i = 0; i < ours.size() && i < ref.size(); ++i) a->add(ours[i], ref[i]);
  // A length mismatch adds one more unequal, so arrays of different sizes never report full
  // agreement even when their prefix matches.
  if (ours.size() != ref.size()) a->unequal += 1;
  a->finish(magnitude(ref));
}

// The reference's x and y arrays as one orientation array.
bool readOrientation(const std::string& path, const std::string& prefix,
                     nbis::OrientationArray* out) {
  const auto x = readArray(path, prefix + "_x");
  const auto y = readArray(path, prefix + "_y");
  // Both components must be present and share one shape, or the reference array is treated as
  // malformed.
  if (!x || !y || x->rows != y->rows || x->cols != y->cols) return false;
  out->rows = x->rows;
  out->cols = x->cols;
  out->x = x->values;
  out->y = y->values;
  return true;
}

void compareOrientation(const nbis::OrientationArray& ours, const nbis::OrientationArray& ref,
                        ArrayAgreement* a) {
  // A shape mismatch records a single inequality and leaves values and both maxima at zero.
  // Callers must therefore read unequal, not only maxAbs.
  if (ours.rows != ref.rows || ours.cols != ref.cols) {
    a->unequal = 1;
    return;
  }
  // x is followed by y on both sides, so one pass compares both components element by element.
  std::vector<float> o = ours.x, r = ref.x;
  o.insert(o.end(), ours.y.begin(), ours.y.end());
  r.insert(r.end(), ref.y.begin(), ref.y.end());
  compare(o, r, a);
}

char firstChar(const std::optional<std::vector<std::string>>& v) {
  // '?' stands for an absent key, an empty token list or an empty first token.
  return v && !v->empty() && !(*v)[0].empty() ? (*v)[0][0] : '?';
}

float firstFloat(const std::optional<std::vector<std::string>>& v) {
  return v && !v->empty() ? std::strtof((*v)[0].c_str(), nullptr) : 0.0f;
}

// The "factor" lines of sgmnt.txt: threshold, blocks, in range, transitions.
std::vector<std::vector<int>> readTrials(const std::string& path) {
  std::vector<std::vector<int>> trials;
  // Each index i rereads the file from the start for "factor i " lines. The loop stops at the
  // first index with no line, so indices must run from 0 without gaps. Repeated lines for one
  // index each add a trial.
  for (int i = 0;; ++i) {
    bool found = false;
    std::ifstream in(path);
    std::string line;
    // The trailing space keeps "factor 1 " from matching "factor 10 ...".
    const std::string head = "factor " + std::to_string(i) + " ";
    while (std::getline(in, line)) {
      if (line.rfind(head, 0) != 0) continue;
      std::istringstream fields(line.substr(head.size()));
      std::vector<int> v(4);
      fields >> v[0] >> v[1] >> v[2] >> v[3];
      trials.push_back(v);
      found = true;
    }
    if (!found) return trials;
  }
}

bool segmentationAgrees(const std::string& caseDir, const std::string& inputPath,
                        const nbis::PcasysWeights& weights, StageAgreement* s) {
  const nbis::SGMNT_PRS& prs = weights.parms.sgmnt;
  const auto input = readPgm(inputPath);
  const auto refWindow = readPgm(caseDir + "/seg.pgm");
  const auto refFg = readDigitMap(caseDir + "/sgmnt.txt", "segfg");
  if (!input || !refWindow || !refFg) return false;
  // The canvas is at least the minimum size on each side, with the input centred in it.
  const int cw = std::max(input->width, nbis::kCanvasMinWidth);
  const int ch = std::max(input->height, nbis::kCanvasMinHeight);
  std::vector<uint8_t> canvas(static_cast<size_t>(cw) * ch);
  nbis::centreOnCanvas(input->pixels.data(), input->width, input->height, canvas.data(), cw, ch);
  nbis::SegmentationResult seg;
  const int ret = nbis::sgmnt(canvas.data(), cw, ch, prs, &seg);
  const auto refTrials = readTrials(caseDir + "/sgmnt.txt");
  // Trials are compared before ret is checked, so trialsEqual is set even when segmentation then
  // fails.
  s->trialsEqual = refTrials.size() == seg.trials.size();
  for (size_t i = 0; s->trialsEqual && i < refTrials.size(); ++i) {
    const auto& t = seg.trials[i];
    s->trialsEqual = refTrials[i] == std::vector<int>{t.threshold, t.foregroundBlocks,
                                                      t.inRange ? 1 : 0, t.transitions};
  }
  if (ret != nbis::kSegmentOk) return false;
  // A negative chosen index means no threshold trial was in range, and segmentation fell back on
  // the centre.
  s->fallback = seg.chosen < 0;
  const std::string dump = caseDir + "/sgmnt.txt";
  auto key = [&](const char* k) {
    const auto v = readKey(dump, k);
    return v && !v->empty() ? (*v)[0] : std::string("?");
  };
  const auto refMap = readDigitMap(dump, "fgmap");
  const auto& p = seg.placement;
  // Integers are compared as decimal text with the dump's tokens, and radians as exact floats
  // after strtof. A missing key yields "?", which never equals a number. In fallback only the
  // centre and angle are compared; the edges code, centroid and block map are not.
  s->placementEqual =
      std::to_string(p.xc) == key("xc") && std::to_string(p.yc) == key("yc") &&
      p.radians == std::strtof(key("radians").c_str(), nullptr) &&
      (s->fallback || (std::to_string(p.code) == key("edges_ret") &&
                       std::to_string(seg.xCentroid) == key("centroid_x") &&
                       std::to_string(seg.yCentroid) == key("centroid_y") && refMap &&
                       *refMap == seg.blockMap));
  s->windowEqual = seg.image == refWindow->pixels && seg.foreground == *refFg;
  // Runs the whole classifier on the same canvas. A negative classIndex marks a run that gave no
  // class, leaving roadClass and roadConfidence at their defaults.
  const nbis::NetworkResult road = nbis::classifyCanvas(weights, canvas.data(), cw, ch);
  s->roadRan = road.classIndex >= 0;
  if (s->roadRan) {
    s->roadClass = weights.parms.cls_str[static_cast<size_t>(road.classIndex)];
    s->roadConfidence = road.confidence;
  }
  return true;
}

}  // namespace

StageAgreement runStages(const std::string& caseDir, const std::string& inputPath,
                         const nbis::PcasysWeights& weights) {
  StageAgreement s;
  const auto& parms = weights.parms;
  // On failure the later stages are skipped, so every later agreement keeps its default.
  if (!segmentationAgrees(caseDir, inputPath, weights, &s)) {
    s.problem = "input image or segmentation dump unreadable";
    return s;
  }
  // Each later stage is fed the reference's own output of the stage before it, so a mismatch in
  // one stage cannot spill into the next. Enhancement starts from seg.pgm, and orientations from
  // enh.pgm.
  const auto segmented = readPgm(caseDir + "/seg.pgm");
  const auto enhanced = readPgm(caseDir + "/enh.pgm");
  if (!enhanced || !segmented) {
    s.problem = "enh.pgm or seg.pgm unreadable";
    return s;
  }
  std::vector<uint8_t> ourEnhanced;
  nbis::enhnc(segmented->pixels.data(), segmented->width, segmented->height, parms.enhnc,
              &ourEnhanced);
  // Grey levels are widened to float, so maxAbs is in grey levels.
  compare(std::vector<float>(ourEnhanced.begin(), ourEnhanced.end()),
          std::vector<float>(enhanced->pixels.begin(), enhanced->pixels.end()), &s.enhanced);
  nbis::PixelOrientations pixels;
  nbis::OrientationArray ours;
  // pixels keeps the per-pixel orientations for ar2 and rgar further down.
  nbis::rors(enhanced->pixels.data(), enhanced->width, enhanced->height, parms.rors, &pixels,
             &ours);
  nbis::OrientationArray ref;
  if (!readOrientation(caseDir + "/rors.txt", "avrors", &ref)) {
    s.problem = "rors.txt malformed";
    return s;
  }
  compareOrientation(ours, ref, &s.rors);

  const std::string r92 = caseDir + "/r92.txt";
  const auto refAngles = readArray(r92, "angles");
  // keys and slots pair by index. The first two fill s.refCore, and refRaw receives R92's raw core
  // x, core y and class.
  int refRaw[3] = {0, 0, 0};
  const char* keys[5] = {"core_x", "core_y", "r92_core_x", "r92_core_y", "r92_class"};
  int* slots[5] = {&s.refCore[0], &s.refCore[1], &refRaw[0], &refRaw[1], &refRaw[2]};
  for (int k = 0; k < 5; ++k) {
    const auto v = readKey(r92, keys[k]);
    if (!v || v->empty()) {
      s.problem = "r92.txt malformed";
      return s;
    }
    *slots[k] = std::atoi((*v)[0].c_str());
  }
  // Only the row count is checked here. The value count is checked by compare, which flags a
  // length mismatch.
  if (!refAngles || refAngles->rows != nbis::kAngleGridSide) {
    s.problem = "r92.txt angles malformed";
    return s;
  }
  nbis::AngleGrid grid;
  nbis::r92_angles(ref, parms.r92a.discard_thresh, &grid);
  // The grid is flattened row-major for the element-wise comparison.
  compare(std::vector<float>(&grid.a[0][0], &grid.a[0][0] + nbis::kAngleGridSide *
                                                                  nbis::kAngleGridSide),
          refAngles->values, &s.angles);
  nbis::R92Result raw;
  // r92a runs on the reference orientations, not on ours.
  nbis::r92a(ref, parms.r92a, &s.core[0], &s.core[1], &raw);
  s.coreEqual = s.core[0] == s.refCore[0] && s.core[1] == s.refCore[1] &&
                raw.core_x == refRaw[0] && raw.core_y == refRaw[1] && raw.r92class == refRaw[2];

  const auto refFg = readDigitMap(caseDir + "/sgmnt.txt", "segfg");
  const auto refConup = readKey(caseDir + "/result.txt", "conup");
  const auto refAllOnes = readKey(caseDir + "/result.txt", "diag_conup_fg_all_ones");
  if (!refFg || !refConup || !refAllOnes || refConup->empty() || refAllOnes->empty()) {
    s.problem = "pseudo inputs malformed";
    return s;
  }
  nbis::OrientationArray fine;
  nbis::ar2(pixels, &fine);
  s.refConup = (*refConup)[0] == "1";
  // Pseudo-ridge tracing uses our ar2 array with the reference's foreground map. Only its boolean
  // result is compared.
  s.conupEqual = nbis::pseudo(*refFg, fine, parms.pseudo) == s.refConup;
  // The all-ones map has the reference map's size, so only the map's contents differ from the call
  // before.
  const std::vector<uint8_t> allOnes(refFg->size(), 1);
  s.conupAllOnesEqual = nbis::pseudo(allOnes, fine, parms.pseudo) == ((*refAllOnes)[0] == "1");

  // Registration uses the reference core, not ours, and reuses ours as its output. ref is then
  // overwritten with the reference's registered array.
  nbis::rgar(pixels, s.refCore[0], s.refCore[1], parms.rgar, &ours);
  if (!readOrientation(caseDir + "/rgar.txt", "reg_avrors", &ref)) {
    s.problem = "rgar.txt malformed";
    return s;
  }
  compareOrientation(ours, ref, &s.rgar);

  std::vector<float> fv;
  // Features come from the reference's registered array, not from our rgar output.
  nbis::trnsfrm(ref, weights.tmat, &fv);
  const auto refFv = readArray(caseDir + "/fv.txt", "fv_mlp");
  if (!refFv) {
    s.problem = "fv.txt malformed";
    return s;
  }
  compare(fv, refFv->values, &s.features);

  std::vector<float> outputs;
  // The network is fed the reference features, so its outputs test the MLP alone.
  const nbis::NetworkResult mlp = nbis::mlp_single(weights.mlp, refFv->values, &outputs);
  const auto refOutputs = readKey(caseDir + "/mlp.txt", "outputs");
  if (!refOutputs) {
    s.problem = "mlp.txt malformed";
    return s;
  }
  std::vector<float> refOut;
  for (const auto& v : *refOutputs) refOut.push_back(std::strtof(v.c_str(), nullptr));
  compare(outputs, refOut, &s.mlpOutputs);
  s.mlpClass = parms.cls_str[static_cast<size_t>(mlp.classIndex)];
  s.refMlpClass = firstChar(readKey(caseDir + "/mlp.txt", "class"));

  const std::string result = caseDir + "/result.txt";
  // The reference's pseudo-ridge result drives combine, so the final class depends only on our MLP
  // result and combine. whorl is the position of 'W' in cls_str.
  const bool conup = firstChar(readKey(result, "conup")) == '1';
  const auto whorl = static_cast<int>(parms.cls_str.find('W'));
  const nbis::NetworkResult final = nbis::combine(mlp, conup, parms.combine, whorl);
  s.finalClass = parms.cls_str[static_cast<size_t>(final.classIndex)];
  s.finalConfidence = final.confidence;
  // An absent key gives '?' for the class and 0 for the confidence.
  s.refFinalClass = firstChar(readKey(result, "final_class"));
  s.refFinalConfidence = firstFloat(readKey(result, "final_conf"));
  return s;
}

}  // namespace ridgel::test::pcasys
