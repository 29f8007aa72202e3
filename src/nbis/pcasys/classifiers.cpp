// Feature vector, networks and combination.
#include "nbis/pcasys/classifiers.h"

#include <cmath>

namespace ridgel::nbis {

void trnsfrm(const OrientationArray& registered, const FloatMatrix& tmat, std::vector<float>* fv) {
  const size_t half = registered.x.size();
  // fv gets tmat.rows zeros before the shape check, so a mismatch still yields a vector of the
  // right length.
  fv->assign(static_cast<size_t>(tmat.rows), 0.0f);
  if (registered.y.size() != half || static_cast<size_t>(tmat.cols) != 2 * half) return;
  for (int r = 0; r < tmat.rows; ++r) {
    const float* t = tmat.row(r);
    float acc = 0.0f;
    for (size_t k = 0; k < half; ++k) acc += t[k] * registered.x[k];
    // The y values use the second half of each row, starting at column half.
    for (size_t k = 0; k < half; ++k) acc += t[half + k] * registered.y[k];
    (*fv)[static_cast<size_t>(r)] = acc;
  }
}

float mlp_sinusoid(float v) {
  // Computed in double and narrowed, so the result lies in [0, 1].
  const float s = static_cast<float>(std::sin(0.5 * v));
  return static_cast<float>(0.5 * (1.0 + s));
}

namespace {

// out[j] = f(bias[j] + sum over i of w[j][i] * in[i]).
void layer(const std::vector<float>& w, const std::vector<float>& bias,
           const std::vector<float>& in, std::vector<float>* out) {
  const size_t nin = in.size();
  out->assign(bias.size(), 0.0f);
  // On a mismatch out keeps bias.size() zeros, not activations of zero (which would be 0.5).
  if (w.size() != bias.size() * nin) return;  // weights of another shape
  for (size_t j = 0; j < bias.size(); ++j) {
    const float* row = w.data() + j * nin;
    float acc = 0.0f;
    for (size_t i = 0; i < nin; ++i) acc += row[i] * in[i];
    (*out)[j] = mlp_sinusoid(bias[j] + acc);
  }
}

NetworkResult firstLargest(const std::vector<float>& v) {
  NetworkResult result;
  // A strict comparison keeps the first of tied maxima; {0.2, 0.7, 0.7} gives class 1.
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k] > v[static_cast<size_t>(result.classIndex)]) result.classIndex = static_cast<int>(k);
  }
  // An empty vector leaves class 0 with confidence 0.
  if (!v.empty()) result.confidence = v[static_cast<size_t>(result.classIndex)];
  return result;
}

}  // namespace

NetworkResult mlp_single(const MlpWeights& weights, const std::vector<float>& fv,
                         std::vector<float>* outputs) {
  std::vector<float> hidden, out;
  layer(weights.w1, weights.b1, fv, &hidden);
  // A mismatched first layer still passes b1.size() zeros on to the second.
  layer(weights.w2, weights.b2, hidden, &out);
  const NetworkResult result = firstLargest(out);
  if (outputs != nullptr) *outputs = std::move(out);
  return result;
}

NetworkResult pnn(const FloatMatrix& protos, const std::vector<uint8_t>& classes, int nclasses,
                  float osf, const std::vector<float>& fv, std::vector<float>* acs) {
  acs->assign(static_cast<size_t>(nclasses > 0 ? nclasses : 0), 0.0f);
  // Only the columns both fv and the prototypes have are compared.
  const size_t n = fv.size() < static_cast<size_t>(protos.cols) ? fv.size()
                                                                 : static_cast<size_t>(protos.cols);
  // Prototypes beyond the class list are ignored, and labels of nclasses or more are skipped.
  for (int p = 0; p < protos.rows && static_cast<size_t>(p) < classes.size(); ++p) {
    const int c = classes[static_cast<size_t>(p)];
    if (c >= nclasses) continue;
    const float* proto = protos.row(p);
    float d2 = 0.0f;
    for (size_t k = 0; k < n; ++k) {
      const float d = fv[k] - proto[k];
      d2 += d * d;
    }
    (*acs)[static_cast<size_t>(c)] += static_cast<float>(std::exp(static_cast<double>(-osf * d2)));
  }
  NetworkResult result = firstLargest(*acs);
  float sum = 0.0f;
  for (float a : *acs) sum += a;
  // Activations {0.5, 1.5} give class 1 with confidence 1.5 / 2 = 0.75.
  result.confidence = sum > 0.0f ? result.confidence / sum : 0.0f;
  return result;
}

NetworkResult combine(const NetworkResult& network, bool foundConcaveUp,
                      const COMBINE_PRS& prs, int whorlIndex) {
  // Without concave-up evidence the network's result passes through unchanged.
  if (!foundConcaveUp) return network;
  NetworkResult result;
  result.classIndex = whorlIndex;
  result.confidence = network.classIndex == whorlIndex ? 1.0f : prs.clash_confidence;
  return result;
}

}  // namespace ridgel::nbis
