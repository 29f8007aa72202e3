// RdTemplate list editing, validation, normalising, geometry and the shared
// angle and rounding functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "features/template/rd_template.h"
#include "features/template/template_angles.h"
#include "features/template/template_host_services.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using test::makeMinutia;
using test::makeSegment;
using test::makeTemplate;

// Lists endpoint pairs in stored order, so comparisons check both content and order.
std::vector<std::pair<int, int>> segmentPairs(const RdTemplate& t) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < t.segmentCount; ++k) out.emplace_back(t.segments[k].a, t.segments[k].b);
  return out;
}

TEST(TemplateEditing, AdicionaMinuciaFindsNearbyOrAppends) {
  auto t = makeTemplate({{10, 10, 1, 0}});
  // With tolerance 3, (13, 12) matches the existing (10, 10) and returns its index 0. (14, 12),
  // four away in x, is appended as index 1.
  EXPECT_EQ(t->adicionaMinucia(makeMinutia(13, 12, 2, 90), 3), 0);
  EXPECT_EQ(t->adicionaMinucia(makeMinutia(14, 12, 2, 90), 3), 1);
  EXPECT_EQ(t->minutiaCount, 2);
  // Angle 91 differs from minutia 1's 90, so the exact add appends at 2. The identical call that
  // follows finds that entry and returns 2 again without appending.
  EXPECT_EQ(t->adicionaMinuciaExata(makeMinutia(14, 12, 2, 91)), 2);
  EXPECT_EQ(t->adicionaMinuciaExata(makeMinutia(14, 12, 2, 91)), 2);

  RdTemplate empty;  // no arrays yet: the first add allocates
  EXPECT_EQ(empty.adicionaMinucia(makeMinutia(1, 1, 1, 0), 0), 0);
  empty.adicionaSegmento(makeSegment(0, 0));
  EXPECT_EQ(empty.segmentCount, 1);
}

TEST(TemplateEditing, GrowsPastCapacity) {
  // With these small limits, 30 minutiae and 60 segments still fit. limits.maxMinutiae ends at 30
  // or more, so the limit grows with the list.
  const TemplateLimits tiny{640, 640, 1, 1};
  RdTemplate t(&tiny);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(t.adicionaMinuciaExata(makeMinutia(i, 0, 1, 0)), i);
  // The pairs (0, i % 30) repeat, and the count of 60 shows duplicate segments are stored, not
  // rejected.
  for (int i = 0; i < 60; ++i) t.adicionaSegmento(makeSegment(0, i % 30));
  EXPECT_EQ(t.segmentCount, 60);
  EXPECT_EQ(t.minutiae[29].x, 29);
  EXPECT_GE(t.limits.maxMinutiae, 30);
}

TEST(TemplateEditing, RemoveMinuciaRenumbersSegments) {
  auto t = makeTemplate({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}, {30, 0, 1, 0}, {40, 0, 1, 0}},
                        {{0, 2}, {1, 3}, {3, 4}});
  // Removing minutia 2 drops segment (0, 2) and shifts higher indices down by one. (1, 3) becomes
  // (1, 2) and (3, 4) becomes (2, 3).
  t->removeMinucia(2);
  EXPECT_EQ(t->minutiaCount, 4);
  EXPECT_EQ(t->minutiae[2].x, 30);
  EXPECT_EQ(segmentPairs(*t), (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}}));
  // After the removal the count is 4, so index 4 is out of range just like -1 and 100. None of
  // them changes the list.
  for (int bad : {-1, 4, 100}) {
    t->removeMinucia(bad);
    EXPECT_EQ(t->minutiaCount, 4);
  }
}

TEST(TemplateEditing, SearchCountAndTrim) {
  auto t = makeTemplate({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}, {30, 0, 1, 0}},
                        {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
  // Lookup ignores endpoint order: (1, 0) finds (0, 1) at 0, and (3, 0) finds (0, 3) at 3. An
  // absent pair gives -1.
  EXPECT_EQ(t->procuraSegmento(1, 0), 0);
  EXPECT_EQ(t->procuraSegmento(3, 0), 3);
  EXPECT_EQ(t->procuraSegmento(0, 2), -1);
  // Minutia 0 appears in (0, 1) and (0, 3), which gives 2. A negative index gives 0.
  EXPECT_EQ(t->contaSegmentosDaMinucia(0), 2);
  EXPECT_EQ(t->contaSegmentosDaMinucia(-1), 0);

  // The return equals the segments left. A negative count removes nothing, leaving 4. Later, 99 on
  // two segments removes both, leaving 0.
  EXPECT_EQ(t->reduzSegmentos(-3), 4);  // clamped
  t->removeUltimasMinucias(1);           // drops minutia 3 with (2,3) and (0,3)
  EXPECT_EQ(segmentPairs(*t), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(t->reduzSegmentos(99), 0);
  // A count larger than the list empties it rather than failing.
  t->removeUltimasMinucias(99);
  EXPECT_EQ(t->minutiaCount, 0);
}

TEST(TemplateEditing, PodaSegmentos) {
  // Star around minutia 0 plus a chain: minutia 0 has 3 segments.
  auto t = makeTemplate({{0, 0, 1, 0}, {10, 0, 1, 0}, {0, 10, 1, 0}, {10, 10, 1, 0}},
                        {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}});
  // The counts are 3, 2, 2 and 3 for minutiae 0 to 3, and the threshold is 2.
  t->podaSegmentos(2);
  // (0,1): counts 3 and 2: kept. (0,2): 3, 2: kept. (0,3): 3 and 3: removed.
  EXPECT_EQ(segmentPairs(*t), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));
}

TEST(TemplateEditing, KeepsTheMinutiaeOfHighestRecordQuality) {
  // Qualities 10, 90, 50, 90, 50, 0: the best three are 1 and 3 (90) and 2,
  // the earlier of the two of quality 50; they keep their order.
  auto t = makeTemplate({{10, 10, 1, 0}, {100, 10, 1, 0}, {10, 100, 2, 0}, {100, 100, 1, 0},
                         {200, 50, 2, 0}, {50, 200, 1, 0}},
                        {{0, 1}, {4, 5}});
  const uint8_t qualities[] = {10, 90, 50, 90, 50, 0};
  for (int i = 0; i < 6; ++i) t->minutiae[i].recordQuality = qualities[i];
  // A limit equal to the count drops nothing and leaves both original segments in place.
  t->mantemMinuciasDeMaiorQualidade(6);
  EXPECT_EQ(t->minutiaCount, 6) << "nothing to drop";
  EXPECT_EQ(t->segmentCount, 2);

  // Old minutiae 1, 3 and 2 are the best three. They come out in original order 1, 2, 3, and the
  // segments (0, 1) and (4, 5) no longer apply.
  t->mantemMinuciasDeMaiorQualidade(3);
  ASSERT_EQ(t->minutiaCount, 3);
  EXPECT_EQ(t->minutiae[0].x, 100);
  EXPECT_EQ(t->minutiae[0].y, 10);
  EXPECT_EQ(t->minutiae[1].x, 10);  // quality 50, ahead of the other 50
  EXPECT_EQ(t->minutiae[1].y, 100);
  EXPECT_EQ(t->minutiae[2].x, 100);
  EXPECT_EQ(t->minutiae[2].y, 100);
  // Segments are derived anew among the kept minutiae.
  EXPECT_GT(t->segmentCount, 0);
  for (int i = 0; i < t->segmentCount; ++i) {
    EXPECT_LT(t->segments[i].a, 3);
    EXPECT_LT(t->segments[i].b, 3);
    EXPECT_EQ(t->segments[i].attribute, kSegmentAttributeUnknown);
  }
}

TEST(TemplateEditing, LoadAndCopyLists) {
  const Minutia m[] = {makeMinutia(0, 0, 1, 0), makeMinutia(30, 40, 1, 0)};
  // A flat array of two pairs: (0, 1), and (1, 7), which names no minutia.
  const uint8_t pairs[] = {0, 1, 1, 7};
  RdTemplate t;
  t.carregaMinuciasPares(m, pairs, 2, 2);
  ASSERT_EQ(t.segmentCount, 1);  // (1, 7) names no minutia
  // (0, 0) to (30, 40) is a 3-4-5 triangle scaled by ten, so the length is 50. Loaded pairs get
  // attribute 63.
  EXPECT_EQ(t.segments[0].length, 50);
  EXPECT_EQ(t.segments[0].attribute, 63);
  uint8_t out[2];
  // Output is flat as well, so out[1] is the b end of the first pair.
  t.copiaParesSegmentos(out);
  EXPECT_EQ(out[1], 1);
  Minutia copy[2];
  t.copiaMinucias(copy);
  EXPECT_EQ(copy[1].y, 40);
  // With a null segment pointer, the count of 5 is ignored and no segment is loaded.
  t.carregaMinuciasSegmentos(m, nullptr, 2, 5);
  EXPECT_EQ(t.segmentCount, 0);
}

TEST(TemplateValidation, ReportsFirstFailure) {
  // Only maxX and maxY are copied from l. The other limits stay as the fixture set them.
  auto t = makeTemplate({{10, 10, 1, 0}, {20, 20, 1, 359}}, {{0, 1}});
  const TemplateLimits l{500, 500, 10, 10};
  t->limits.maxX = l.maxX;
  t->limits.maxY = l.maxY;
  int code = -1, value = -1;
  EXPECT_TRUE(t->valida(&code, &value));
  // The diagonal of 500 by 500 is about 707.1. A length of 708 fails with code 6 and reports the
  // bad value.
  t->segments[0].length = 708;  // diagonal of 500 x 500 is 707
  EXPECT_FALSE(t->valida(&code, &value));
  EXPECT_EQ(code, 6);
  EXPECT_EQ(value, 708);
  // The length is still 708, yet the code becomes 2. The angle check therefore comes before the
  // segment-length check.
  t->minutiae[1].angle = 360;
  EXPECT_FALSE(t->valida(&code, &value));
  EXPECT_EQ(code, 2);
  t->minutiae[1].angle = 0;
  // A negative coordinate fails the summary check.
  t->minutiae[0].y = -1;
  EXPECT_FALSE(t->validaResumo());
}

TEST(TemplateGeometry, OrdenaMinuciasNormalisesAndSortsStably) {
  auto t = makeTemplate({{0, 0, 1, 360}, {10, 50, 1, 0}, {30, 0, 1, 0}, {40, 0, 1, 0}},
                        {{0, 1}, {2, 3}, {0, 3}, {0, 2}});
  t->segments[1].angle = 180;
  t->segments[1].length = 10;  // ties with (0, 2) after sorting? no: keep distinct keys
  t->segments[3].length = 10;
  // Angle 360 normalises to 0. Segments sort by ascending length: (0, 0) to (10, 50) is about
  // 50.99, so 51, and (0, 0) to (40, 0) is 40. The expectations also require (0, 1) to come out as
  // (1, 0), and the first segment's angle of 180 to read 0.
  t->ordenaMinucias();
  EXPECT_EQ(t->minutiae[0].angle, 0);
  // Lengths: (0,1) 51, (2,3) 10, (0,3) 40, (0,2) 10 -> the two 10s keep order.
  ASSERT_EQ(t->segmentCount, 4);
  EXPECT_EQ(segmentPairs(*t),
            (std::vector<std::pair<int, int>>{{2, 3}, {0, 2}, {0, 3}, {1, 0}}));
  EXPECT_EQ(t->segments[0].angle, 0);
}

TEST(TemplateGeometry, FrameEndsAtEvenLimit) {
  // Both limits give the same result, so an odd maxX of 501 behaves like 500. A minutia at x equal
  // to 500 stays.
  for (int maxX : {500, 501}) {
    auto t = makeTemplate({{500, 10, 1, 0}, {501, 10, 1, 0}});
    t->limits.maxX = maxX;
    t->ordenaMinucias();
    EXPECT_EQ(t->minutiaCount, 1) << maxX;  // 500 stays, 501 goes
    EXPECT_EQ(t->minutiae[0].x, 500);
  }
}

TEST(TemplateGeometry, TransladaMovesEverythingAndCrops) {
  auto t = makeTemplate({{5, 5, 1, 0}, {100, 100, 1, 0}}, {{0, 1}});
  t->pointCount = 1;
  t->points()[0] = {3, 4};
  t->ridges->emplace_back();
  RidgePoint p;
  p.x = 1;
  p.y = 2;
  t->ridges->back().points.push_back(p);
  // Minutia 0 moves to (-5, 25) and is dropped, taking segment (0, 1) with it. Polyline point (3,
  // 4) becomes (-7, 24) and ridge point (1, 2) becomes (-9, 22), and neither is cropped.
  t->translada(-10, 20);
  ASSERT_EQ(t->minutiaCount, 1);  // (-5, 25) leaves the frame
  EXPECT_EQ(t->minutiae[0].x, 90);
  EXPECT_EQ(t->minutiae[0].y, 120);
  EXPECT_EQ(t->segmentCount, 0);
  EXPECT_EQ(t->points()[0].x, -7);
  EXPECT_EQ((*t->ridges)[0].points[0].y, 22);
}

TEST(TemplateGeometry, Crops) {
  auto t = makeTemplate({{100, 100, 1, 0}, {110, 100, 1, 0}, {300, 100, 1, 0}});
  // Of the three minutiae, (300, 100) is the one removed.
  t->recortaRetangulo(20, 20, 100, 100);
  EXPECT_EQ(t->minutiaCount, 2);
  auto e = makeTemplate({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}});
  e->recortaElipse(1, 1, 99);  // centre (10, 0): the outer two lie 100 away
  EXPECT_EQ(e->minutiaCount, 1);
  auto c = makeTemplate({{0, 0, 1, 0}, {100, 0, 1, 0}, {200, 0, 1, 0}});
  // Only one of the three points spaced 100 apart survives.
  c->recortaEmTornoDoCentro(50, 50);
  EXPECT_EQ(c->minutiaCount, 1);
}

// Gives exact sine and cosine of whole degrees. wrap brings negatives into 0 to 359, so -90
// becomes (-90 + 360) % 360 = 270. Allocation and file services are inert, since rotation needs
// none of them.
class ExactTrig : public TemplateHostServices {
 public:
  double seno(int16_t d) override { return std::sin(wrap(d) * M_PI / 180); }
  double cosseno(int16_t d) override { return std::cos(wrap(d) * M_PI / 180); }
  void* aloca(int) override { return nullptr; }
  void libera(void*) override {}
  int tamanhoArquivo(int) override { return -1; }
  int leDados(int, void*, int) override { return 0; }
  int leLinha(int, char*, int) override { return 0; }

 private:
  static int wrap(int d) { return ((d % 360) + 360) % 360; }
};

TEST(TemplateGeometry, RotacionaAboutFrameCentre) {
  auto t = makeTemplate({{420, 320, 1, 10}, {320, 320, 1, 200}}, {{0, 1}});
  t->segments[0].angle = 30;
  ExactTrig trig;
  // Minutia angles drop by the rotation and wrap below zero. 10 - 90 + 360 = 280, and 200 - 90 =
  // 110.
  t->rotaciona(90, trig);
  // Centre (320, 320): (420, 320) -> (320, 420).
  EXPECT_EQ(t->minutiae[0].x, 320);
  EXPECT_EQ(t->minutiae[0].y, 420);
  EXPECT_EQ(t->minutiae[0].angle, 280);
  EXPECT_EQ(t->minutiae[1].angle, 110);
  EXPECT_EQ(t->segments[0].angle, 120);  // 30 - 90 + 180, ends swapped
  EXPECT_EQ(t->segments[0].a, 1);
}

TEST(TemplateAngles, ArredondaAndDirections) {
  // Exact halves round toward zero: 2.5 gives 2, -2.5 gives -2 and -0.5 gives 0. Anything past the
  // half, such as 2.51 or 0.51, rounds away from zero.
  EXPECT_EQ(arredonda(2.5), 2);
  EXPECT_EQ(arredonda(2.51), 3);
  EXPECT_EQ(arredonda(-2.5), -2);
  EXPECT_EQ(arredonda(-0.5), 0);
  EXPECT_EQ(arredonda(0.51), 1);
  EXPECT_EQ(anguloEntreCoordenadas(5, 0, 5, 10), 90);
  EXPECT_EQ(anguloEntreCoordenadas(10, 0, 0, 0), 0);
  EXPECT_EQ(anguloEntreCoordenadas(0, 0, 10, 0), 180);
  EXPECT_EQ(anguloEntreCoordenadas(0, -10, 0.5, 0), 267);
  EXPECT_EQ(anguloEntreInteiros(0, 0, 10, 10), 225);
  const int16_t p1[2] = {10, 10}, p2[2] = {0, 0};
  EXPECT_EQ(anguloEntrePontos(p1, p2), 45);
}

TEST(TemplateGeometry, AnguloAndComprimentoSegmento) {
  auto t = makeTemplate({{0, 0, 1, 0}, {10, -10, 1, 0}, {10, 10, 1, 0}}, {{0, 1}, {0, 2}});
  // (0, 0) to (10, -10) gives 45 and (0, 0) to (10, 10) gives 135. An index past segmentCount
  // gives 0.
  EXPECT_EQ(t->anguloSegmento(0), 45);
  EXPECT_EQ(t->anguloSegmento(1), 135);
  EXPECT_EQ(t->anguloSegmento(5), 0);
  t->segments[0].length = 0;
  // Recomputes the stored length from the endpoints. The square root of 200 is about 14.14, which
  // becomes 14.
  t->comprimentoSegmento(0);
  EXPECT_EQ(t->segments[0].length, 14);
}

}  // namespace
}  // namespace ridgel
