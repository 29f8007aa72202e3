// The ridge comparison: directions between points, the sense of two curves
// at a seed, interval widening, fragments joined end to end, the bonus, and
// whole walks over identical, shifted and differently spaced ridges.
#include "matching/curves/comparador_curvas.h"

#include <gtest/gtest.h>

#include <memory>

#include "matching/curves/curve_templates.h"
#include "matching/curves/grade_curvas.h"

namespace ridgel::test {
namespace {

// Only x and y are set, each narrowed to int16_t as curve points store them.
CurvePoint ponto(int x, int y) {
  CurvePoint p;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  return p;
}

// One polyline in a fresh template puts its points at 0 to pointCount - 1, and that whole range
// becomes one curve. fromPolyline fills in points between the corners, since the sense test
// expects more than 30 points from three corners.
TemplateCurve curvaPor(const Polilinha& l, int id = 1) {
  RdTemplate t(&kLimitesCurvas);
  acrescentaPolilinhas(t, {l});
  TemplateCurve c;
  c.id = id;
  c.fromPolyline(t.points(), 0, t.pointCount - 1);
  return c;
}

// The expected angles read y as growing downwards. (0, -10) lies at 90 degrees and (10, 10) at
// 315, so the direction is measured with y flipped. A zero offset gives 0.
TEST(ComparadorCurvas, DirectionBetweenPointsHasYUp) {
  const struct {
    int x, y;
    double graus;
  } casos[] = {{10, 0, 0}, {0, -10, 90}, {-10, 0, 180}, {0, 10, 270}, {10, -10, 45},
               {10, 10, 315}, {0, 0, 0}};
  for (const auto& c : casos) {
    EXPECT_NEAR(ComparadorCurvas::direcaoEntrePontos(ponto(0, 0), ponto(c.x, c.y)), c.graus, 1e-9)
        << c.x << "," << c.y;
  }
}

// sentidoOposto is expected to give 0 for the same sense, 1 for the opposite sense and 2 when it
// cannot judge. On the reversed curve the point matching index k of c is n - 1 - k, which assumes
// both curves get the same count. An index equal to the count, or a curve of only 10 points, gives
// 2.
TEST(ComparadorCurvas, SenseOfTwoCurvesAtASeed) {
  const TemplateCurve c = curvaPor({{10, 10}, {40, 20}, {60, 50}});
  const TemplateCurve inversa = curvaPor({{60, 50}, {40, 20}, {10, 10}});
  const int n = c.count;
  ASSERT_GT(n, 30);
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 12, c, 12), 0);
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 2, c, 2), 0);
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 12, c, 2), 0) << "tangents taken both ways";
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 12, inversa, n - 1 - 12), 1);
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 20, inversa, n - 1 - 20), 1);
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, n, c, 3), 2) << "index past the end";
  EXPECT_EQ(ComparadorCurvas::sentidoOposto(c, 3, curvaPor(horizontal(0, 9, 0)), 3), 2)
      << "a curve of 10 points";
}

TEST(ComparadorCurvas, IntervalsWidenPerCurveWithinCapacity) {
  RdTemplate t(&kLimitesCurvas);
  ComparadorCurvas comparador(t, t, nullptr, nullptr);
  std::vector<IntervaloVisitado> lista;
  comparador.acrescentaIntervalo(lista, 7, 10, 50);
  comparador.acrescentaIntervalo(lista, 7, 20, 30);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].primeiro, 10);
  EXPECT_EQ(lista[0].ultimo, 50);
  comparador.acrescentaIntervalo(lista, 7, 5, 60);
  EXPECT_EQ(lista[0].primeiro, 5);
  EXPECT_EQ(lista[0].ultimo, 60);
  for (int c = 8; c < 8 + ComparadorCurvas::kIntervalosMaximos + 5; ++c) {
    comparador.acrescentaIntervalo(lista, c, 0, 1);
  }
  EXPECT_EQ(static_cast<int>(lista.size()), ComparadorCurvas::kIntervalosMaximos);
  EXPECT_EQ(comparador.intervalosRecusados(), 6);
}

// Curves 1 and 2 continue each other across the gap, so they count as one fragment. A parallel
// curve or one leaving at a right angle counts apart, and an id with no curve still counts as a
// fragment of its own. In pontasCompativeis, end 1 of curve 1 (x 20) meets end 0 of curve 2 (x
// 23), while end 0 of curve 1 lies at x 0.
TEST(ComparadorCurvas, FragmentsWhoseEndsContinueEachOtherCountAsOne) {
  // Curves 1 and 2 on one line 3 pixels apart end to end; curve 3 parallel
  // to them 40 pixels below; curve 4 starts beyond the gap and runs up,
  // away from curve 1's end.
  const TemplateCurve curvas[] = {curvaPor(horizontal(0, 20, 0), 1),
                                  curvaPor(horizontal(23, 43, 0), 2),
                                  curvaPor(horizontal(23, 43, 40), 3),
                                  curvaPor({{30, 0}, {30, -30}}, 4)};
  EXPECT_EQ(ComparadorCurvas::contaFragmentos(curvas, 4, {1, 2}), 1);
  EXPECT_EQ(ComparadorCurvas::contaFragmentos(curvas, 4, {1, 3}), 2);
  EXPECT_EQ(ComparadorCurvas::contaFragmentos(curvas, 4, {1, 4}), 2);
  EXPECT_EQ(ComparadorCurvas::contaFragmentos(curvas, 4, {1, 2, 3}), 2);
  EXPECT_EQ(ComparadorCurvas::contaFragmentos(curvas, 4, {1, 9}), 2) << "no curve 9";
  EXPECT_TRUE(ComparadorCurvas::pontasCompativeis(&curvas[0], 1, &curvas[1], 0));
  EXPECT_FALSE(ComparadorCurvas::pontasCompativeis(&curvas[0], 0, &curvas[1], 0));
}

// With 400 agreeing and 80 disagreeing distances and one split in two, the bonus is 6. A split in
// three and any other split are then expected to take 5 and 8 more off. A reset record with only
// 79 disagreeing distances gives -1.
TEST(ComparadorCurvas, Bonus) {
  RegistroCandidato r;
  r.distanciasConcordantes = 400;
  r.distanciasDiscordantes = 80;
  r.divisoesEmDuas = 1;
  EXPECT_EQ(ComparadorCurvas::bonus(r), 6);
  r.divisoesEmTres = 1;
  r.divisoesOutras = 1;
  EXPECT_EQ(ComparadorCurvas::bonus(r), 6 - 5 - 8);
  r = RegistroCandidato();
  r.distanciasDiscordantes = 79;
  EXPECT_EQ(ComparadorCurvas::bonus(r), -1) << "the division truncates toward zero";
}

// A template of wavy ridges painted into its own grid, with a minutia at
// each ridge end.
struct Pintado {
  // Painting writes the minutia-to-curve links and the neighbour links into t, so the local grid
  // can go once the constructor ends. The grid takes rows (maxY) before columns (maxX).
  Pintado(int cristas, int espaco, int dx = 0, int dy = 0) : t(&kLimitesCurvas) {
    const auto linhas = cristasOnduladas(cristas, espaco, dx, dy);
    acrescentaPolilinhas(t, linhas);
    minuciasNasPontas(t, linhas);
    GradeCurvas grade(kLimitesCurvas.maxY, kLimitesCurvas.maxX);
    grade.pinta(t);
  }
  RdTemplate t;
};

// One seed pair goes in by address with a count of 1. The test expects no seed refused and
// numeroRegistros left at 0, and it reads the pair's record from slot 0.
RegistroCandidato compara(Pintado& a, Pintado& b, int32_t minuciaA, int32_t minuciaB) {
  ComparadorCurvas comparador(a.t, b.t, a.t.curves.get(), b.t.curves.get());
  ResultadoSegundoEstagio r;
  comparador.compara(r, &minuciaA, &minuciaB, 1);
  EXPECT_EQ(r.numeroRegistros, 0);
  EXPECT_EQ(comparador.sementesRecusadas(), 0);
  return r.registros[0];
}

TEST(ComparadorCurvas, IdenticalRidgesAgreeEverywhere) {
  Pintado a(8, 10), b(8, 10);
  // Minutia 6 is the first end of the fourth ridge, a middle one.
  ASSERT_EQ(a.t.minutiae[6].curveIndex, 4);
  const RegistroCandidato r = compara(a, b, 6, 6);
  // The totals count both templates: 8 ridges each give 16 curves, and 2 x 8 x count points, since
  // all ridges share one shape and so one count.
  EXPECT_EQ(r.curvasTotais, 16);
  EXPECT_EQ(r.curvasLigadas, 16) << "the walk spreads to every ridge";
  EXPECT_EQ(r.distanciasDiscordantes, 0);
  EXPECT_GT(r.distanciasConcordantes, 7 * 150);
  EXPECT_EQ(r.derivaGrande, 0);
  EXPECT_EQ(r.divisoesEmDuas + r.divisoesEmTres + r.divisoesOutras, 0);
  EXPECT_EQ(r.pontosTotais, 2 * 8 * a.t.curves[0].count);
  EXPECT_GT(r.pontosLigados, r.pontosTotais / 2);
  EXPECT_GT(ComparadorCurvas::bonus(r), 25);
}

// The shift (7, -4) moves every ridge alike, so the distances between ridges, and with them the
// agreeing count, match the unshifted pair.
TEST(ComparadorCurvas, AShiftedCopyScoresAsTheOriginal) {
  Pintado a(8, 10), b(8, 10), movido(8, 10, 7, -4);
  const RegistroCandidato igual = compara(a, b, 6, 6);
  const RegistroCandidato r = compara(a, movido, 6, 6);
  EXPECT_EQ(r.distanciasConcordantes, igual.distanciasConcordantes);
  EXPECT_EQ(r.distanciasDiscordantes, 0);
}

// Ridges 10 pixels apart against ridges 14 apart make the distances between neighbours disagree,
// so the bonus must not be positive.
TEST(ComparadorCurvas, DifferentRidgeSpacingDisagrees) {
  Pintado a(8, 10), b(8, 14);
  const RegistroCandidato r = compara(a, b, 6, 6);
  EXPECT_GT(r.distanciasDiscordantes, r.distanciasConcordantes);
  EXPECT_LE(ComparadorCurvas::bonus(r), 0);
}

// curveIndex 0 marks a minutia linked to no curve, and index 999 lies past the template's 16
// minutiae. Both seeds are expected to yield a record with no points.
TEST(ComparadorCurvas, PairsWithoutCurvesGiveAnEmptyRecord) {
  Pintado a(8, 10), b(8, 10);
  b.t.minutiae[6].curveIndex = 0;
  const RegistroCandidato r = compara(a, b, 6, 6);
  EXPECT_EQ(r.pontosTotais, 0);
  EXPECT_EQ(r.distanciasConcordantes, 0);
  const RegistroCandidato fora = compara(a, b, 6, 999);
  EXPECT_EQ(fora.pontosTotais, 0);
}

}  // namespace
}  // namespace ridgel::test

namespace ridgel::test {
namespace {

// Sixty ridges of 1000 points raise more seeds than the queue holds: the
// surplus is counted, and the walk goes on over the ridges it reached.
TEST(ComparadorCurvas, SeedsBeyondTheQueueAreCountedNotWritten) {
  // These limits exceed kLimitesCurvas so that 60 ridges, 8 pixels apart from y 100 to 572 and
  // 1000 pixels long, fit the grid. The first curve is expected to be capped at kMaxPoints.
  const TemplateLimits grandes{1100, 1100, 200, 2000};
  auto pinta = [&](RdTemplate& t) {
    std::vector<Polilinha> linhas;
    for (int i = 0; i < 60; ++i) linhas.push_back(horizontal(20, 1019, 100 + 8 * i));
    acrescentaPolilinhas(t, linhas);
    minuciasNasPontas(t, linhas);
    GradeCurvas grade(grandes.maxY, grandes.maxX);
    grade.pinta(t);
  };
  RdTemplate a(&grandes), b(&grandes);
  pinta(a);
  pinta(b);
  ASSERT_EQ(a.curves[0].count, TemplateCurve::kMaxPoints);
  ComparadorCurvas comparador(a, b, a.curves.get(), b.curves.get());
  int32_t minucia = 60;  // the first end of the 31st ridge
  ResultadoSegundoEstagio r;
  // The seed sits on a middle ridge, so the walk can spread both up and down. Once the queue is
  // full later seeds are only counted, yet at least 40 ridges must still be linked.
  comparador.compara(r, &minucia, &minucia, 1);
  EXPECT_GT(comparador.sementesRecusadas(), 0);
  EXPECT_GE(r.registros[0].curvasLigadas, 40);
  EXPECT_EQ(r.registros[0].distanciasDiscordantes, 0);
}

}  // namespace
}  // namespace ridgel::test
