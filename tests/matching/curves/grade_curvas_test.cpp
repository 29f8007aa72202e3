// The curve grid: minutiae linked to nearby curve ends (and to the right
// branch of a bifurcation), neighbour links across parallel curves, short
// curves painted but not linked, painting once per template.
#include "matching/curves/grade_curvas.h"

#include <gtest/gtest.h>

#include "matching/curves/curve_templates.h"

namespace ridgel::test {
namespace {

Minutia minucia(int x, int y) {
  Minutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  return m;
}

class GradeCurvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Curve 1 (31 points) above curve 2 (31 points), 10 pixels apart, and
    // a 10-point curve 3 below curve 2.
    acrescentaPolilinhas(t, {horizontal(50, 80, 100), horizontal(50, 80, 110),
                             horizontal(50, 59, 120)});
    for (const Minutia& m : {minucia(46, 96), minucia(45, 100), minucia(84, 114)}) {
      t.minutiae[t.minutiaCount++] = m;
    }
    grade.pinta(t);
  }
  RdTemplate t{&kLimitesCurvas};
  GradeCurvas grade{kLimitesCurvas.maxY, kLimitesCurvas.maxX};
};

TEST_F(GradeCurvasTest, MinutiaeWithinFourPixelsOfAnEndAreLinked) {
  ASSERT_EQ(t.curveCount, 3);
  EXPECT_EQ(t.minutiae[0].curveIndex, 1) << "4 pixels from curve 1's first point";
  EXPECT_EQ(t.minutiae[0].curvePoint, 0);
  EXPECT_EQ(t.minutiae[1].curveIndex, 0) << "5 pixels away";
  EXPECT_EQ(t.minutiae[2].curveIndex, 2);
  EXPECT_EQ(t.minutiae[2].curvePoint, 30) << "curve 2's last point";
}

TEST_F(GradeCurvasTest, ParallelCurvesLinkEachOther) {
  const TemplateCurve& cima = t.curves[0];
  const TemplateCurve& baixo = t.curves[1];
  ASSERT_EQ(cima.count, 31);
  for (int k = 0; k < cima.count; ++k) {
    // Every point, the last five on the backward tangent included, finds
    // the point straight below or above it.
    EXPECT_EQ(cima.points[k].hasLinkB, 1) << k;
    EXPECT_EQ(cima.points[k].linkB.curve, 2) << k;
    EXPECT_EQ(cima.points[k].linkB.index, k) << k;
    EXPECT_EQ(cima.points[k].hasLinkA, 0) << k;
    EXPECT_EQ(baixo.points[k].hasLinkA, 1) << k;
    EXPECT_EQ(baixo.points[k].linkA.curve, 1) << k;
    EXPECT_EQ(baixo.points[k].linkA.index, k) << k;
  }
}

TEST_F(GradeCurvasTest, ATenPointCurveIsPaintedButNotLinked) {
  const TemplateCurve& curta = t.curves[2];
  ASSERT_EQ(curta.count, 10);
  for (int k = 0; k < curta.count; ++k) {
    EXPECT_EQ(curta.points[k].hasLinkA + curta.points[k].hasLinkB, 0) << k;
  }
  EXPECT_EQ(t.curves[1].points[3].linkB.curve, 3) << "curve 2 sees it below";
  EXPECT_EQ(t.curves[1].points[20].hasLinkB, 0);
}

TEST_F(GradeCurvasTest, PaintingTwiceDoesNothing) {
  EXPECT_EQ(t.curvesPainted, 1);
  t.minutiae[1].curveIndex = 77;
  t.curves[0].points[4].hasLinkB = 0;
  grade.pinta(t);
  EXPECT_EQ(t.minutiae[1].curveIndex, 77);
  EXPECT_EQ(t.curves[0].points[4].hasLinkB, 0);
}

TEST(GradeCurvas, ABifurcationTakesTheBranchFarthestFromTheOddEnd) {
  // Three ridge ends meet near (100, 100): curves 1 and 2 leave to the
  // right close together, curve 3 leaves to the left. Of the close pair,
  // curve 2's end lies farther from curve 3's end.
  RdTemplate t(&kLimitesCurvas);
  acrescentaPolilinhas(t, {{{101, 100}, {140, 96}}, {{103, 101}, {140, 104}},
                           {{99, 100}, {60, 100}}});
  t.minutiae[t.minutiaCount++] = minucia(100, 100);
  GradeCurvas grade(kLimitesCurvas.maxY, kLimitesCurvas.maxX);
  grade.pinta(t);
  EXPECT_EQ(t.minutiae[0].curveIndex, 2);
  EXPECT_EQ(t.minutiae[0].curvePoint, 8) << "its inner point";
}

TEST(GradeCurvas, CurvesOutsideTheGridAreNotPaintedAndEmptyTemplatesLinkNothing) {
  RdTemplate t(&kLimitesCurvas);
  acrescentaPolilinhas(t, {horizontal(-20, 20, 3), horizontal(-20, 20, 499)});
  t.minutiae[t.minutiaCount++] = minucia(30, 30);
  GradeCurvas pequena(10, 10);
  pequena.pinta(t);
  EXPECT_EQ(t.minutiae[0].curveIndex, 0);
  RdTemplate vazio(&kLimitesCurvas);
  GradeCurvas grade(kLimitesCurvas.maxY, kLimitesCurvas.maxX);
  grade.pinta(vazio);
  EXPECT_EQ(vazio.curveCount, 0);
  EXPECT_EQ(vazio.curvesPainted, 1);
}

TEST(GradeCurvas, RaysFollowBresenhamUpToOneHundredCells) {
  GradeCurvas::Raio raio;
  ASSERT_EQ(GradeCurvas::rasterizaLinha(0, 0, 5, 2, raio), 6);
  const int esperado[6][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(raio[k].x, esperado[k][0]) << k;
    EXPECT_EQ(raio[k].y, esperado[k][1]) << k;
  }
  EXPECT_EQ(GradeCurvas::rasterizaLinha(3, 3, 3, 3, raio), 1);
  EXPECT_EQ(GradeCurvas::rasterizaLinha(0, 0, -250, 35, raio), GradeCurvas::kCelulasRaioMaximo);
  EXPECT_EQ(raio[99].x, -99);
}

}  // namespace
}  // namespace ridgel::test
