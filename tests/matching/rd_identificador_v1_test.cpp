// Segment matcher, first half: length tolerance, the reference index and its
// tables, candidate pairs, capacities and bad template fields.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "matching/segment/rd_identificador_v1.h"
#include "matching/services/rd_maquina_virtual_it.h"
#include "segment_templates.h"

namespace ridgel {
namespace {

using test::kLimitesContexto;
using test::SegmentoSpec;
using test::templateDeSegmentos;

class MatcherTest : public testing::Test {
 protected:
  // servicos is declared before matcher, so it is built first and already exists when the matcher
  // receives its address; swapping the two declarations would hand the matcher an unconstructed
  // object.
  RdMaquinaVirtualIT servicos{kArenaPadrao};
  RdIdentificadorV1 matcher{&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesContexto};

  // Runs one full candidate pass: index the reference with the given rotation tolerance and width,
  // then pair the query against it. The list belongs to the matcher and is reused by the next
  // pass, so its pairs are copied out into a vector.
  std::vector<ParSegmentos> candidatos(const RdTemplate& r, const RdTemplate& q,
                                       int32_t tolerancia = 180, bool larga = true) {
    matcher.preparaReferencia(r, tolerancia, larga);
    // Emptied first so the vector holds only this pass's pairs when a test calls the helper
    // several times.
    matcher.listaCandidatos().esvazia();
    matcher.geraCandidatos(r, q);
    std::vector<ParSegmentos> v;
    for (int32_t i = 0; i < matcher.listaCandidatos().quantidade(); ++i) {
      v.push_back(matcher.listaCandidatos()[i]);
    }
    return v;
  }
};

// The cases sit on either side of each step and of both clamps, with 5 and 12 as the narrow
// bounds: narrow values run from 5 at length 0 up to 12 from length 129 on, and wide ones from 7
// up to 22.
TEST(ToleranciaComprimento, ByLength) {
  struct Caso {
    int comprimento;
    bool larga;
    int esperada;
  };
  const Caso casos[] = {
      {0, true, 7},    {46, true, 7},    {47, true, 7},   {60, true, 8},   {140, true, 20},
      {141, true, 21}, {146, true, 21},  {147, true, 22}, {700, true, 22}, {0, false, 5},
      {59, false, 5},  {60, false, 6},   {129, false, 12}, {130, false, 12}, {706, false, 12},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(RdIdentificadorV1::toleranciaComprimento(c.comprimento, c.larga, 5, 12), c.esperada)
        << c.comprimento << (c.larga ? " wide" : "");
  }
  // When the clamps cross, the upper one applies only if the lower did not.
  EXPECT_EQ(RdIdentificadorV1::toleranciaComprimento(100, false, 20, 10), 20);
  // With 20 as the lower bound and 10 as the upper, length 100 takes the lower clamp and skips the
  // upper one; at 300 the lower clamp does not apply, so the upper one caps the value at 10.
  EXPECT_EQ(RdIdentificadorV1::toleranciaComprimento(300, false, 20, 10), 10);
}

// The result is the first angle minus the second, wrapped into -180..179: 0 - 181 = -181 becomes
// 179, 10 - 350 = -340 becomes 20, and an exact half turn comes out as -180, never 180.
TEST(DiferencaAngulo, WrapsIntoMinus180To179) {
  EXPECT_EQ(RdIdentificadorV1::diferencaAngulo(0, 180), -180);
  EXPECT_EQ(RdIdentificadorV1::diferencaAngulo(0, 181), 179);
  EXPECT_EQ(RdIdentificadorV1::diferencaAngulo(359, 0), -1);
  EXPECT_EQ(RdIdentificadorV1::diferencaAngulo(10, 350), 20);
}

TEST_F(MatcherTest, IndexHoldsTheDiagonalAndCompatibleLengths) {
  // One entry per length 0..706, sized at construction before any reference is prepared.
  EXPECT_EQ(matcher.tamanhoArvore(), 707);
  auto r = templateDeSegmentos({{0, 10, 63, 0, 0}, {0, 30, 63, 0, 0}, {0, 60, 63, 0, 0},
                                {0, 100, 63, 0, 0}});
  // Lengths are 10, 30, 60 and 100 in that order; each entry holds the inclusive range of
  // reference segments within the narrow tolerance of its length, and an empty range has first
  // greater than last.
  matcher.preparaReferencia(*r, 180, false);
  EXPECT_EQ(matcher.arvore(33).primeiro, 1);  // 28..38
  EXPECT_EQ(matcher.arvore(33).ultimo, 1);
  EXPECT_GT(matcher.arvore(45).primeiro, matcher.arvore(45).ultimo);  // 40..50: none
  // Length 200 has narrow tolerance 12, so the window is 188..212; every segment is shorter, and
  // the empty range is stored as 0..-1.
  EXPECT_EQ(matcher.arvore(200).primeiro, 0);  // no segment reaches 188
  EXPECT_EQ(matcher.arvore(200).ultimo, -1);
  EXPECT_GT(matcher.arvore(0).primeiro, matcher.arvore(0).ultimo);  // 0..5: none
}

TEST_F(MatcherTest, QueryMeetsOnlyCompatibleLengths) {
  auto r = templateDeSegmentos({{0, 10, 63, 0, 180}, {0, 30, 63, 0, 180}, {0, 60, 63, 0, 180}});
  auto q = templateDeSegmentos({{0, 33, 63, 0, 180}, {0, 45, 63, 0, 180}});
  // Query length 33 has tolerance 5 and reaches only the reference segment of length 30, while 45
  // finds nothing in 40..50. Each accepted pair casts one vote in the rotation histogram, hence
  // the total of 1.
  const auto v = candidatos(*r, *q, 180, false);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].segmentoA, 1);
  EXPECT_EQ(v[0].segmentoB, 0);
  EXPECT_EQ(matcher.histograma().total(), 1);
}

TEST_F(MatcherTest, LengthsOutsideTheIndexGiveNoCandidates) {
  // The query lengths 707, 30000, -3 and -32768 all fall outside the 0..706 index and yield no
  // pair.
  auto r = templateDeSegmentos({{0, 700, 63, 0, 180}, {0, 706, 63, 0, 180}});
  auto q = templateDeSegmentos({{0, 707, 63, 0, 180}, {0, 30000, 63, 0, 180},
                                {0, -3, 63, 0, 180}, {0, -32768, 63, 0, 180}});
  EXPECT_TRUE(candidatos(*r, *q).empty());
  // 706 lies inside the index, and its wide window of 22 reaches both 700 and 706.
  auto q2 = templateDeSegmentos({{0, 706, 63, 0, 180}});
  EXPECT_EQ(candidatos(*r, *q2).size(), 2u);
}

TEST_F(MatcherTest, RotationTablesAlignAngles170And5) {
  auto r = templateDeSegmentos({{170, 50, 63, 170, 80}});
  // The tables are indexed by query angle and reference segment. The direct rotation is reference
  // minus query, 170 - 5 = 165; the inverted one reads the query a half turn round, 170 - 185 =
  // -15.
  matcher.preparaReferencia(*r, 180, true);
  EXPECT_EQ(matcher.rotacaoDireta(5, 0), 165);
  EXPECT_EQ(matcher.rotacaoInvertida(5, 0), -15);
  // With rotation tolerance 10, a rotation beyond it becomes kRotacaoVazia: 165 is dropped, query
  // angle 165 gives 5, inverted -10 stays and -11 for query angle 1 is out.
  matcher.preparaReferencia(*r, 10, true);
  EXPECT_EQ(matcher.rotacaoDireta(5, 0), kRotacaoVazia);
  EXPECT_EQ(matcher.rotacaoDireta(165, 0), 5);
  EXPECT_EQ(matcher.rotacaoInvertida(0, 0), -10);
  EXPECT_EQ(matcher.rotacaoInvertida(1, 0), kRotacaoVazia);
}

TEST_F(MatcherTest, DirectionsDecideBetweenSameAndFlipped) {
  // Reference: angle 170, relative directions 0 (first end) and 90 (second).
  auto r = templateDeSegmentos({{170, 50, 63, 170, 80}});
  // Query at angle 5 with relative directions 0 and 90: the same sense.
  auto mesmo = templateDeSegmentos({{5, 50, 63, 5, 275}});
  // Only the same-sense reading passes the default direction tolerance, so the pair is direct at
  // 165.
  auto v = candidatos(*r, *mesmo);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].invertido, 0);
  EXPECT_EQ(v[0].rotacao, 165);
  // Relative directions 90 and 0: the query runs the other way.
  auto invertido = templateDeSegmentos({{5, 50, 63, 95, 185}});
  // Only the flipped reading fits now, so the pair takes the inverted rotation -15 and votes in
  // that bin.
  v = candidatos(*r, *invertido);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].invertido, 1);
  EXPECT_EQ(v[0].rotacao, -15);
  EXPECT_EQ(matcher.histograma().valor(-15), 1);
  // Both senses pass with a tolerance that takes every direction: the pair
  // enters once, not inverted, with one vote.
  ParametrosIdentificador p = parametrosVerificacaoPadrao;
  p.toleranciaDirecao = 180;
  matcher.defineParametros(p);
  // When both senses pass, the direct one is kept and the pair is not entered again for the other
  // sense.
  v = candidatos(*r, *invertido);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].invertido, 0);
  EXPECT_EQ(matcher.histograma().total(), 1);
}

TEST_F(MatcherTest, AttributeClassesWidenByThree) {
  auto r = templateDeSegmentos({{0, 50, 10, 0, 180}, {0, 50, 63, 0, 180}, {0, 50, 255, 0, 180},
                                {0, 50, 62, 0, 180}});
  matcher.preparaReferencia(*r, 180, true);
  struct Caso {
    int consulta, segmento;
    bool compativel;
  };
  // A query attribute meets a reference one within 3 either way (7..13 for 10, 59..65 for 62); 63
  // on either side, or 255 on the reference side, pairs with anything.
  const Caso casos[] = {{7, 0, true},  {13, 0, true},  {6, 0, false}, {14, 0, false},
                        {63, 0, true}, {0, 1, true},   {62, 1, true}, {30, 2, true},
                        {59, 3, true}, {58, 3, false}, {63, 3, true}};
  for (const Caso& c : casos) {
    EXPECT_EQ(matcher.atributoCompativel(c.consulta, c.segmento), c.compativel)
        << c.consulta << " against segment " << c.segmento;
  }
  // A query attribute above 63 (not computed) is unknown and pairs with all.
  auto q = templateDeSegmentos({{0, 50, 255, 0, 180}});
  EXPECT_EQ(candidatos(*r, *q).size(), 4u);
  auto q14 = templateDeSegmentos({{0, 50, 14, 0, 180}});
  EXPECT_EQ(candidatos(*r, *q14).size(), 2u);  // the unknown ones only
}

TEST_F(MatcherTest, SegmentAnglesOutsideTheRangeAreFolded) {
  auto r = templateDeSegmentos({{200, 50, 63, 20, 200}, {-20, 50, 63, 160, 340}});
  // Segment angles are folded modulo 180 before the tables are built, so 200 reads as 20 and -20
  // as 160, and a query on the same line needs no rotation.
  matcher.preparaReferencia(*r, 180, true);
  EXPECT_EQ(matcher.rotacaoDireta(20, 0), 0);    // 200 is the line at 20
  EXPECT_EQ(matcher.rotacaoDireta(160, 1), 0);   // -20 is the line at 160
  // 380 folds to 20 and meets reference segment 0 at rotation 0; 32767 is taken without failing
  // the pass.
  auto q = templateDeSegmentos({{380, 50, 63, 20, 200}, {32767, 50, 63, 0, 0}});
  const auto v = candidatos(*r, *q);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[0].segmentoA, 0);
  EXPECT_EQ(v[0].segmentoB, 0);
  EXPECT_EQ(v[0].rotacao, 0);
}

TEST_F(MatcherTest, TemplatesBeyondTheCapacitiesAreNotCompared) {
  auto normal = templateDeSegmentos({{0, 50, 63, 0, 180}});
  auto grande = templateDeSegmentos({{0, 50, 63, 0, 180}});
  ASSERT_TRUE(grande->reserveMinutiae(150));
  // The count alone is pushed past the capacity; the extra slots are reserved but never filled.
  grande->minutiaCount = 150;
  EXPECT_FALSE(matcher.fitsCapacity(*grande));
  // A refused reference returns 0 and is not indexed, so the following pass against it yields
  // nothing.
  EXPECT_EQ(matcher.preparaReferencia(*grande, 180, true), 0);
  matcher.listaCandidatos().esvazia();
  matcher.geraCandidatos(*grande, *normal);
  EXPECT_EQ(matcher.listaCandidatos().quantidade(), 0);

  auto muitos = templateDeSegmentos({{0, 50, 63, 0, 180}});
  ASSERT_TRUE(muitos->reserveSegments(1001));
  // Every slot copies segment 0, so only the count of 1001 differs from a valid query.
  for (int k = 1; k < 1001; ++k) muitos->segments[k] = muitos->segments[0];
  muitos->segmentCount = 1001;
  EXPECT_FALSE(matcher.fitsCapacity(*muitos));
  // A one-segment reference is accepted and returns 1; the oversized query is then refused at
  // candidate time, and the next line shows the matcher still pairs valid templates afterwards.
  EXPECT_EQ(matcher.preparaReferencia(*normal, 180, true), 1);
  matcher.listaCandidatos().esvazia();
  matcher.geraCandidatos(*normal, *muitos);
  EXPECT_EQ(matcher.listaCandidatos().quantidade(), 0);
  EXPECT_EQ(candidatos(*normal, *normal).size(), 1u);
}

TEST(MatcherConstrucao, FailuresThrow) {
  RdMaquinaVirtualIT pequeno(50000);  // the graph's arrays do not fit
  EXPECT_THROW(RdIdentificadorV1(&pequeno, nullptr, parametrosVerificacaoPadrao, kLimitesContexto),
               std::bad_alloc);
  EXPECT_EQ(pequeno.verificaBlocos(), 0);
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  // Limits whose last field is 0 are refused with bad_alloc too, as is a null services pointer.
  EXPECT_THROW(RdIdentificadorV1(&servicos, nullptr, parametrosVerificacaoPadrao,
                                 TemplateLimits{500, 500, 100, 0}),
               std::bad_alloc);
  EXPECT_THROW(RdIdentificadorV1(nullptr, nullptr, parametrosVerificacaoPadrao, kLimitesContexto),
               std::bad_alloc);
  EXPECT_EQ(servicos.verificaBlocos(), 0);
  // The default limits (640, 640, 1024, 8192) fit the default arena.
  EXPECT_NO_THROW(RdIdentificadorV1(&servicos, nullptr, parametrosVerificacaoPadrao,
                                    defaultTemplateLimits));
  EXPECT_EQ(servicos.verificaBlocos(), 0);
}

TEST_F(MatcherTest, PeakHeightsFollowTheSegmentWeight) {
  ParametrosIdentificador p = parametrosIdentificacaoPadrao;
  matcher.defineParametros(p);
  // Under the identification set, 30 gives both peak heights 15; restauraParametros brings back
  // the set from defineParametros, and with pesoSegmentos 0 the adjustment leaves the heights as
  // set.
  matcher.ajustaLimiarPicos(30);
  ParametrosIdentificador atual;
  matcher.obtemParametros(&atual);
  EXPECT_EQ(atual.alturaPicoRotacao, 15);
  EXPECT_EQ(atual.alturaPicoTranslacao, 15);
  matcher.restauraParametros();
  matcher.obtemParametros(&atual);
  EXPECT_EQ(atual.alturaPicoRotacao, p.alturaPicoRotacao);
  EXPECT_EQ(atual.alturaPicoTranslacao, p.alturaPicoTranslacao);
  p.pesoSegmentos = 0;
  matcher.defineParametros(p);
  matcher.ajustaLimiarPicos(30);
  matcher.obtemParametros(&atual);
  EXPECT_EQ(atual.alturaPicoRotacao, p.alturaPicoRotacao);
}

}  // namespace
}  // namespace ridgel
