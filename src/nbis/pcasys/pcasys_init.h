// Loading and checking a parameter set's weight files.
#pragma once

#include <vector>

#include "nbis/pcasys/pcasys_params.h"
#include "nbis/pcasys/weight_files.h"

namespace ridgel::nbis {

// Rows x columns of the registered orientation array the features are made
// from, and so the column count every transform matrix must have.
constexpr int kRegisteredRows = 28;
constexpr int kRegisteredCols = 30;
constexpr int kTransformColumns = 2 * kRegisteredRows * kRegisteredCols;

// The weights of one set, ready for classification.
struct PcasysWeights {
  PcasysParms parms;
  FloatMatrix tmat;       // first trnsfrm_nrows_use rows
  FloatMatrix protos;     // PNN: prototypes, first trnsfrm_nrows_use columns
  ClassList protoClasses; // PNN: their classes
  MlpWeights mlp;         // MLP
};

// Reads the weight files of parms' classifier type and checks that they fit
// together: enough transform rows of the expected width, an MLP with
// trnsfrm_nrows_use inputs, one output per class letter and sinusoid
// activations, or a PNN class file with pnn_nclasses classes. Problems are
// reported through fatal_report. 0 or -1.
int pcasys_init(const PcasysParms& parms, PcasysWeights* out);

}  // namespace ridgel::nbis
