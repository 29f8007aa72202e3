// Loads and checks the classifier's weight files.
#include "nbis/pcasys/pcasys_init.h"

#include <cstdio>

#include "nbis/pcasys/fatal_report.h"

namespace ridgel::nbis {

namespace {

// Checks the class count against the class letters before any file is read. It then reads
// pnn_nprotos_use prototypes of trnsfrm_nrows_use values each, and their classes. Returns 0, or -1
// at the first failure.
int loadPnn(const PcasysParms& parms, PcasysWeights* w) {
  if (parms.pnn_nclasses <= 0 || parms.pnn_nclasses > static_cast<int>(parms.cls_str.size())) {
    fatal_report("pcasys_init", "pnn_nclasses does not fit the class letters", nullptr);
    return -1;
  }
  if (matrix_read_submatrix(parms.prototypes_file, parms.pnn_nprotos_use, parms.trnsfrm_nrows_use,
                            &w->protos) != 0) {
    return -1;
  }
  if (classes_read_subvector_ind(parms.classes_file, parms.pnn_nprotos_use, &w->protoClasses) !=
      0) {
    return -1;
  }
  // The class file must name exactly pnn_nclasses classes; the default set needs 6, one per letter
  // of "ALRSTW".
  if (static_cast<int>(w->protoClasses.names.size()) != parms.pnn_nclasses) {
    fatal_report("pcasys_init", "class file does not have pnn_nclasses classes",
                 parms.classes_file.c_str());
    return -1;
  }
  return 0;
}

// The network must take one input per transform row used and give one output per class letter, so
// with the default letters it has 6 outputs.
int loadMlp(const PcasysParms& parms, PcasysWeights* w) {
  if (readwts_np(parms.mlp_weights_file, &w->mlp) != 0) return -1;
  if (w->mlp.ninps != parms.trnsfrm_nrows_use) {
    fatal_report("pcasys_init2", "mlp ninps != trnsfrm_nrows_use", "must be equal");
    return -1;
  }
  if (w->mlp.nouts != static_cast<int>(parms.cls_str.size())) {
    fatal_report("pcasys_init2", "mlp nouts != number of class letters", "must be equal");
    return -1;
  }
  if (w->mlp.acfunc_hids != "sinusoid" || w->mlp.acfunc_outs != "sinusoid") {
    fatal_report("pcasys_init2", "unsupported activation function", "must be sinusoid");
    return -1;
  }
  return 0;
}

}  // namespace

int pcasys_init(const PcasysParms& parms, PcasysWeights* out) {
  // Everything is loaded into a local set and moved into *out only after every check passes, so
  // *out is left as it was on failure.
  PcasysWeights w;
  w.parms = parms;
  if (parms.trnsfrm_nrows_use <= 0) {
    fatal_report("pcasys_init", "trnsfrm_nrows_use must be positive", nullptr);
    return -1;
  }
  // The transform matrix must have enough rows of the orientation array's width.
  int rows = 0, cols = 0;
  // Only the dimensions are read here, so a wrong width is refused before the matrix itself is
  // loaded; kTransformColumns is 2 x 28 x 30 = 1680.
  if (matrix_read_dims(parms.tmat_file, &rows, &cols) != 0) return -1;
  if (rows < parms.trnsfrm_nrows_use) {
    fatal_report("pcasys_init", "trnsfrm_nrows_use > # rows actually in trnsfrm matrix",
                 "Must be <= # rows");
    return -1;
  }
  if (cols != kTransformColumns) {
    fatal_report("pcasys_init", "transform matrix width differs from the orientation array",
                 parms.tmat_file.c_str());
    return -1;
  }
  if (parms.network_type == kPnnClassifier) {
    if (loadPnn(parms, &w) != 0) return -1;
  } else if (parms.network_type == kMlpClassifier) {
    if (loadMlp(parms, &w) != 0) return -1;
  } else {
    // An unknown type is printed rather than sent to fatal_report.
    std::printf("Unknown classifier type (%d) 1-PNN, 2-MLP\n", parms.network_type);
    return -1;
  }
  if (matrix_read_submatrix(parms.tmat_file, parms.trnsfrm_nrows_use, cols, &w.tmat) != 0) {
    return -1;
  }
  *out = std::move(w);
  return 0;
}

}  // namespace ridgel::nbis
