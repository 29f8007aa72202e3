// The process-wide classifier state, guarded by one mutex and counted.
#include "nbis/pcasys/pcasys_lib.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/classifiers.h"
#include "nbis/pcasys/core_finder.h"
#include "nbis/pcasys/enhancement.h"
#include "nbis/pcasys/orientation.h"
#include "nbis/pcasys/pcasys_init.h"
#include "nbis/pcasys/pseudo_ridge.h"
#include "nbis/pcasys/segmentation.h"

namespace ridgel::nbis {

namespace {

// One shared set: the loaded weights, a canvas buffer that only grows, and the count of callers
// holding it.
struct ClassifierState {
  PcasysWeights weights;
  std::vector<uint8_t> canvas;  // reused while large enough
  int references = 0;
};

std::mutex& stateMutex() {
  // Function-local statics are built on first use, so the mutex exists before any caller locks it.
  static std::mutex m;
  return m;
}

// Guarded by stateMutex().
std::unique_ptr<ClassifierState>& state() {
  static std::unique_ptr<ClassifierState> s;
  return s;
}

// Takes a reference, setting the state up from parms when there is none.
int acquire(const PcasysParms& parms) {
  // The lock is held through pcasys_init, so two first callers cannot both load the weights; the
  // second finds the state set and only counts.
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  if (s) {
    ++s->references;
    return 0;
  }
  auto fresh = std::make_unique<ClassifierState>();
  // On failure the state stays empty and no reference is counted.
  if (pcasys_init(parms, &fresh->weights) != 0) return -1;
  fresh->references = 1;
  s = std::move(fresh);
  return 0;
}

}  // namespace

// Stages run in order, and each buffer is dropped once nothing later reads it: the segmented image
// after enhancement (its foreground stays for pseudo), then the enhanced image after rors. ar2's
// array is moved into pseudo because tracing changes it.
NetworkResult classifyCanvas(const PcasysWeights& weights, const uint8_t* canvas, int cw, int ch) {
  NetworkResult failed;
  failed.classIndex = -1;
  const PcasysParms& parms = weights.parms;
  SegmentationResult segmented;
  if (sgmnt(canvas, cw, ch, parms.sgmnt, &segmented) != kSegmentOk) return failed;
  std::vector<uint8_t> enhanced;
  enhnc(segmented.image.data(), kSegmentWidth, kSegmentHeight, parms.enhnc, &enhanced);
  segmented.image = {};
  PixelOrientations pixels;
  OrientationArray averages;
  rors(enhanced.data(), kSegmentWidth, kSegmentHeight, parms.rors, &pixels, &averages);
  enhanced = {};
  OrientationArray fine;
  ar2(pixels, &fine);
  const bool whorlEvidence = pseudo(segmented.foreground, std::move(fine), parms.pseudo);
  int coreX = 0, coreY = 0;
  r92a(averages, parms.r92a, &coreX, &coreY);
  OrientationArray registered;
  rgar(pixels, coreX, coreY, parms.rgar, &registered);
  std::vector<float> features;
  trnsfrm(registered, weights.tmat, &features);
  NetworkResult network;
  if (parms.network_type == kPnnClassifier) {
    std::vector<float> activations;
    network = pnn(weights.protos, weights.protoClasses.classes, parms.pnn_nclasses, parms.pnn_osf,
                  features, &activations);
  } else {
    network = mlp_single(weights.mlp, features);
  }
  // Whorl is index 5 in the default letters "ALRSTW".
  const int whorl = static_cast<int>(parms.cls_str.find('W'));
  return combine(network, whorlEvidence, parms.combine, whorl);
}

int pcasys_lib_init(const char* folder) {
  // strnlen reads at most kPcasysFolderLength characters, so a folder with no terminator within
  // 500 characters is cut there.
  const std::string kept =
      folder != nullptr ? std::string(folder, strnlen(folder, kPcasysFolderLength)) : "";
  return acquire(pcasys_default_parms(kept));
}

int pcasys_lib_init_parms(const PcasysParms& parms) { return acquire(parms); }

int pcasys_classify(const uint8_t* image, int w, int h, int* classIndex, float* confidence) {
  // The whole classification runs under the lock, so calls are serialised and the one canvas
  // buffer is never used by two at once.
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  if (!s || image == nullptr || w <= 0 || h <= 0) return -1;
  const int cw = w > kCanvasMinWidth ? w : kCanvasMinWidth;
  const int ch = h > kCanvasMinHeight ? h : kCanvasMinHeight;
  // Beyond the segmenter's size limits: refused before any canvas is made.
  const SGMNT_PRS& limits = s->weights.parms.sgmnt;
  // The default PNN set allows 4000 x 8000 and the MLP set 2000 x 2000.
  if (cw > limits.origras_wmax || ch > limits.origras_hmax) return -1;
  const size_t need = static_cast<size_t>(cw) * ch;
  // The buffer grows to the largest canvas seen and is never shrunk.
  if (s->canvas.size() < need) s->canvas.resize(need);
  centreOnCanvas(image, w, h, s->canvas.data(), cw, ch);
  const NetworkResult result = classifyCanvas(s->weights, s->canvas.data(), cw, ch);
  // On failure *classIndex and *confidence are left untouched.
  if (result.classIndex < 0) return -1;
  *classIndex = result.classIndex;
  *confidence = result.confidence;
  return 0;
}

void pcasys_lib_free() {
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  // A free with no state does nothing; the state is destroyed only when the count reaches zero.
  if (s && --s->references == 0) s.reset();
}

bool pcasys_lib_ready() {
  std::lock_guard<std::mutex> lock(stateMutex());
  return state() != nullptr;
}

}  // namespace ridgel::nbis
