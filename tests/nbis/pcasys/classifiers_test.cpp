// The features and the MLP on small shapes, the PNN on small synthetic
// prototype sets, the combination rule and the canvas helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/classifiers.h"

namespace ridgel::nbis {
namespace {

TEST(PcasysPnn, KernelSumsPerClassAndNormalisedConfidence) {
  FloatMatrix protos;
  protos.rows = 3;
  protos.cols = 3;  // the third column lies beyond the features and is ignored
  protos.values = {0, 0, 99, 1, 0, 99, 3, 4, 99};
  const std::vector<uint8_t> classes = {0, 0, 1};
  std::vector<float> acs;
  const NetworkResult r = pnn(protos, classes, 3, 0.5f, {0.0f, 0.0f}, &acs);
  const float a0 = 1.0f + static_cast<float>(std::exp(-0.5f * 1.0f));
  const float a1 = static_cast<float>(std::exp(-0.5f * 25.0f));
  ASSERT_EQ(3u, acs.size());
  EXPECT_FLOAT_EQ(a0, acs[0]);
  EXPECT_FLOAT_EQ(a1, acs[1]);
  EXPECT_EQ(0.0f, acs[2]);
  EXPECT_EQ(0, r.classIndex);
  EXPECT_FLOAT_EQ(a0 / (a0 + a1), r.confidence);

  // Far from every prototype all activations vanish: first class, no confidence.
  const NetworkResult far = pnn(protos, classes, 3, 0.5f, {1e6f, 1e6f}, &acs);
  EXPECT_EQ(0, far.classIndex);
  EXPECT_EQ(0.0f, far.confidence);
}

TEST(PcasysCombine, WhorlEvidenceOverridesTheNetwork) {
  const COMBINE_PRS prs{0.9f};
  const NetworkResult loop{1, 0.7f}, whorl{5, 0.6f};
  EXPECT_EQ(1, combine(loop, false, prs, 5).classIndex);
  EXPECT_EQ(0.7f, combine(loop, false, prs, 5).confidence);
  EXPECT_EQ(5, combine(loop, true, prs, 5).classIndex);
  EXPECT_EQ(0.9f, combine(loop, true, prs, 5).confidence);
  EXPECT_EQ(1.0f, combine(whorl, true, prs, 5).confidence);
}

TEST(PcasysFeaturesAndMlp, ShapesThatDoNotFitGiveZeros) {
  OrientationArray a;
  a.rows = 1;
  a.cols = 2;
  a.x = {1.0f, 2.0f};
  a.y = {3.0f, 4.0f};
  FloatMatrix t;
  t.rows = 1;
  t.cols = 4;
  t.values = {1.0f, 10.0f, 100.0f, 1000.0f};
  std::vector<float> fv;
  trnsfrm(a, t, &fv);
  EXPECT_EQ((std::vector<float>{1.0f + 20.0f + 300.0f + 4000.0f}), fv);
  t.cols = 3;  // too narrow for the array
  t.values.pop_back();
  trnsfrm(a, t, &fv);
  EXPECT_EQ((std::vector<float>{0.0f}), fv);

  MlpWeights w;
  w.ninps = 2;
  w.nhids = 1;
  w.nouts = 2;
  w.w1 = {1.0f, 1.0f};
  w.b1 = {0.0f};
  w.w2 = {1.0f, -1.0f};
  w.b2 = {0.0f, 0.0f};
  std::vector<float> out;
  const NetworkResult r = mlp_single(w, {1.0f, 2.0f}, &out);
  const float h = mlp_sinusoid(3.0f);
  EXPECT_EQ(mlp_sinusoid(h), out[0]);
  EXPECT_EQ(mlp_sinusoid(-h), out[1]);
  EXPECT_EQ(out[0] > out[1] ? 0 : 1, r.classIndex);
  mlp_single(w, {1.0f, 2.0f, 3.0f}, &out);  // one input too many
  EXPECT_EQ(mlp_sinusoid(0.0f), out[0]);
}

TEST(PcasysCanvas, CentresOnWhiteAndFlipsRows) {
  const std::vector<uint8_t> image = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<uint8_t> canvas(6 * 5, 0);
  centreOnCanvas(image.data(), 3, 2, canvas.data(), 6, 5);
  // Top-left at ((6-3)/2, (5-2)/2) = (1, 1).
  EXPECT_EQ(255, canvas[0]);
  EXPECT_EQ(1, canvas[1 * 6 + 1]);
  EXPECT_EQ(6, canvas[2 * 6 + 3]);
  EXPECT_EQ(255, canvas[2 * 6 + 4]);
  EXPECT_EQ(255, canvas[4 * 6 + 2]);

  std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6};  // 2 x 3
  flipRows(rows.data(), 2, 3);
  EXPECT_EQ((std::vector<uint8_t>{5, 6, 3, 4, 1, 2}), rows);
}

}  // namespace
}  // namespace ridgel::nbis
