// The process-wide classifier state, guarded by one mutex and counted.
#include "nbis/pcasys/pcasys_lib.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/fatal_report.h"
#include "nbis/pcasys/pcasys_init.h"

namespace ridgel::nbis {

namespace {

// The classification road from the segmented image on needs segmentation,
// enhancement, core finding and the pseudo-ridge tracer; the library does
// not have them yet, so set-up stops after checking the weights.
constexpr bool kImageStagesAvailable = false;

struct ClassifierState {
  PcasysWeights weights;
  std::vector<uint8_t> canvas;  // reused while large enough
  int references = 0;
};

std::mutex& stateMutex() {
  static std::mutex m;
  return m;
}

// Guarded by stateMutex().
std::unique_ptr<ClassifierState>& state() {
  static std::unique_ptr<ClassifierState> s;
  return s;
}

// Takes a reference, setting the state up from parms when there is none.
int acquire(const PcasysParms& parms, bool requireImageStages) {
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  if (s) {
    ++s->references;
    return 0;
  }
  auto fresh = std::make_unique<ClassifierState>();
  if (pcasys_init(parms, &fresh->weights) != 0) return -1;
  if (requireImageStages && !kImageStagesAvailable) {
    fatal_report("pcasys_lib_init", "classification stages unavailable", nullptr);
    return -1;
  }
  fresh->references = 1;
  s = std::move(fresh);
  return 0;
}

}  // namespace

int pcasys_lib_init(const char* folder) {
  const std::string kept =
      folder != nullptr ? std::string(folder, strnlen(folder, kPcasysFolderLength)) : "";
  return acquire(pcasys_default_parms(kept), true);
}

int pcasys_lib_init_parms(const PcasysParms& parms) { return acquire(parms, false); }

int pcasys_classify(const uint8_t* image, int w, int h, int* classIndex, float* confidence) {
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  if (!s || image == nullptr || w <= 0 || h <= 0) return -1;
  const int cw = w > kCanvasMinWidth ? w : kCanvasMinWidth;
  const int ch = h > kCanvasMinHeight ? h : kCanvasMinHeight;
  const size_t need = static_cast<size_t>(cw) * ch;
  if (s->canvas.size() < need) s->canvas.resize(need);
  centreOnCanvas(image, w, h, s->canvas.data(), cw, ch);
  // The image stages (the rotated segmentation window, enhancement and the
  // pseudo-ridge tracer) do not exist yet.
  *classIndex = 0;
  *confidence = 0.0f;
  return -1;
}

void pcasys_lib_free() {
  std::lock_guard<std::mutex> lock(stateMutex());
  auto& s = state();
  if (s && --s->references == 0) s.reset();
}

bool pcasys_lib_ready() {
  std::lock_guard<std::mutex> lock(stateMutex());
  return state() != nullptr;
}

}  // namespace ridgel::nbis
