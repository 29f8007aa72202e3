// The classifier's last stages: the feature vector (trnsfrm), the two
// networks (PNN and MLP) and the combination with the pseudo-ridge evidence.
#pragma once

#include <vector>

#include "nbis/pcasys/orientation.h"
#include "nbis/pcasys/pcasys_params.h"
#include "nbis/pcasys/weight_files.h"

namespace ridgel::nbis {

// fv[r] = sum over k of T[r][k] * oa[k], oa being the registered x values
// row-major followed by the y values; one row of T per feature. A matrix
// whose width is not 2 * rows * cols of the array gives zero features.
void trnsfrm(const OrientationArray& registered, const FloatMatrix& tmat, std::vector<float>* fv);

// Class and confidence of a network.
struct NetworkResult {
  int classIndex = 0;
  float confidence = 0.0f;
};

// The MLP activation NBIS calls "sinusoid": 0.5 * (1 + sin(v / 2)).
float mlp_sinusoid(float v);

// Forward pass of an MLP with sinusoid activations: class = first largest
// output, confidence = that output (a layer whose weights do not fit its
// input gives zero outputs). outputs, when given, receives all outputs.
NetworkResult mlp_single(const MlpWeights& weights, const std::vector<float>& fv,
                         std::vector<float>* outputs = nullptr);

// Probabilistic network over prototypes (rows of protos, the first
// fv.size() columns used) with classes 0..nclasses-1: activation of a class
// = sum of exp(-osf * squared distance) over its prototypes; class = first
// largest, confidence = largest / sum (0 when all are 0). acs receives the
// activations.
NetworkResult pnn(const FloatMatrix& protos, const std::vector<uint8_t>& classes, int nclasses,
                  float osf, const std::vector<float>& fv, std::vector<float>* acs);

// Whorl evidence from the pseudo-ridge tracer overrides the network: class
// W, confidence 1 when the network said W too, else the clash confidence.
NetworkResult combine(const NetworkResult& network, bool foundConcaveUp,
                      const COMBINE_PRS& prs, int whorlIndex);

}  // namespace ridgel::nbis
