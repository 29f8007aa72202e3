// Identification session and score: the worked score values, the graph
// evaluation, the -107 / -1 / -5 rules, a failed prepare keeping the
// prepared reference, threshold equality, the second stage's trigger rules
// behind a stand-in bonus, and the pairs kept for the display.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "matching/segment/rd_identificador_v1.h"
#include "matching/segment/resultados_log.h"
#include "matching/services/rd_maquina_virtual_it.h"
#include "matching/session/rd_sessao_identificacao.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

TEST(Pontuacao, WorkedValues) {
  const ParametrosIdentificador p = parametrosVerificacaoPadrao;  // weights 2 and -2
  // s and m are the matched segments and minutiae and menor the smaller minutia count; the share
  // 10 x m / menor is truncated and added after the weighted sum is clamped at 0.
  struct Caso {
    int s, m, menor, esperada;
  } casos[] = {
      {30, 20, 40, 25},  // 2 x 30 - 2 x 20 = 20, plus 10 x 20 / 40 = 5
      {5, 20, 40, 5},    // negative part clamped to 0, the share stays
      {30, 20, 0, 20},   // no share without minutiae
      {10, 10, 30, 3},   // 0 plus trunc(100 / 30)
      {0, 0, 40, 0},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(RdIdentificadorV1::pontuacao(c.s, c.m, c.menor, p), c.esperada)
        << c.s << " " << c.m << " " << c.menor;
  }
}

// Reference of 40 minutiae and query of 50 sharing their first 40; 30
// segments among the first 20 minutiae (a ring and ten chords), paired
// segment by segment: one component of 20 nodes and 30 edges.
TEST(AvaliaPares, ThirtySegmentsTwentyMinutiaeOfForty) {
  RdMaquinaVirtualIT servicos(kArenaPadrao);
  RdIdentificadorV1 matcher(&servicos, nullptr, parametrosVerificacaoPadrao, kLimitesSinteticos);
  RdTemplate r(&kLimitesSinteticos), q(&kLimitesSinteticos);
  // Minutiae sit on a 10-wide grid 7 px by 9 px apart; the first 40 go to both templates and the
  // last 10 only to the query, so the smaller count is 40.
  for (int i = 0; i < 50; ++i) {
    Minutia m;
    m.x = static_cast<int16_t>(100 + 7 * (i % 10));
    m.y = static_cast<int16_t>(100 + 9 * (i / 10));
    if (i < 40) r.minutiae[r.minutiaCount++] = m;
    q.minutiae[q.minutiaCount++] = m;
  }
  auto liga = [](RdTemplate& t, int a, int b) {
    Segment s;
    s.a = static_cast<uint16_t>(a);
    s.b = static_cast<uint16_t>(b);
    t.segments[t.segmentCount++] = s;
  };
  for (RdTemplate* t : {&r, &q}) {
    // A ring through minutiae 0..19, twenty segments.
    for (int i = 0; i < 20; ++i) liga(*t, i, (i + 1) % 20);
    // Ten chords from each even i to i + 3; for i = 18 that would be 21, outside the first 20, so
    // it joins 19 instead.
    for (int i = 0; i < 20; i += 2) liga(*t, i, (i + 2) % 20 == 0 ? 19 : i + 3);
  }
  ListaParesSegmentos lista(100);
  // Reference segment k is paired with query segment k, 30 pairs in all.
  for (int k = 0; k < 30; ++k) lista.adiciona(static_cast<int16_t>(k), static_cast<int16_t>(k), 0, 0);
  RdVerificaLog log(nullptr);
  // 25 is the worked score: 2 x 30 - 2 x 20 = 20, plus 10 x 20 / 40 = 5.
  EXPECT_EQ(matcher.avaliaPares(r, q, lista, log), 25);
  EXPECT_EQ(log.minuciasCasadas, 20);
  EXPECT_EQ(log.segmentosCasados, 30);
  EXPECT_EQ(log.pontuacao, 25);
  // The log points at the matcher's own graph.
  EXPECT_EQ(log.grafo, &matcher.grafo());
}

// The set is taken by value, so the shipped defaults stay as they are.
ParametrosIdentificador comLimiar(ParametrosIdentificador p, int32_t limiar) {
  p.limiarDecisao = limiar;
  return p;
}

// A reference finger, another impression of it and an unrelated finger.
class SessaoTest : public testing::Test {
 protected:
  // The genuine impression is the reference turned 12 degrees and shifted by (25, -18); these are
  // kept so the pair-export check can predict positions from them.
  SessaoTest()
      : dedo(geraDedo(41, 45)),
        rotacao(12),
        dx(25),
        dy(-18),
        referencia(bytesDoDedo(dedo)),
        genuina(bytesDoDedo(copiaGenuina(dedo, 3, rotacao, dx, dy))),
        outro(bytesDoDedo(geraDedo(4242, 50))) {}

  // A template the reader accepts but whose minutiae exceed the limits.
  // 60 minutiae joined by 1200 segments: more segments than the matcher
  // holds. (More minutiae than it holds are not refused: it keeps the best.)
  static std::vector<unsigned char> grandeDemais() {
    // 60 minutiae on a 15-wide grid 30 px apart; all pairs a < b would give 1770 segments, and the
    // loops stop at 1200, more than the matcher holds.
    RdTemplate t(nullptr);
    t.reserveMinutiae(60);
    t.reserveSegments(1200);
    for (int i = 0; i < 60; ++i) {
      Minutia m;
      m.x = static_cast<int16_t>(20 + 30 * (i % 15));
      m.y = static_cast<int16_t>(20 + 30 * (i / 15));
      t.minutiae[t.minutiaCount++] = m;
    }
    for (int a = 0; a < 60 && t.segmentCount < 1200; ++a) {
      for (int b = a + 1; b < 60 && t.segmentCount < 1200; ++b) {
        Segment s;
        s.a = static_cast<uint16_t>(a);
        s.b = static_cast<uint16_t>(b);
        t.segments[t.segmentCount++] = s;
      }
    }
    return bytesFormato1(t);
  }

  // The extra i % 7 on y and the 37-degree angle steps keep the minutiae from forming a uniform
  // lattice.
  static std::vector<unsigned char> comMinucias(int n) {
    RdTemplate t(nullptr);
    t.reserveMinutiae(n);
    for (int i = 0; i < n; ++i) {
      Minutia m;
      m.x = static_cast<int16_t>(20 + 30 * (i % 15));
      m.y = static_cast<int16_t>(20 + 30 * (i / 15) + (i % 7));
      m.angle = static_cast<int16_t>((i * 37) % 360);
      t.minutiae[t.minutiaCount++] = m;
    }
    t.geraSegmentosPadrao();  // format 1 stores no template without segments
    return bytesFormato1(t);
  }

  // pi and pv are declared before sessao, so they are initialized before it receives their
  // addresses; the thresholds are 35 for identification and 20 for verification.
  const ParametrosIdentificador pi = comLimiar(parametrosIdentificacaoPadrao, 35);
  const ParametrosIdentificador pv = comLimiar(parametrosVerificacaoPadrao, 20);
  RdSessaoIdentificacao sessao{&pi, &pv, &kLimitesSinteticos, 256};
  Dedo dedo;
  double rotacao;
  int dx, dy;
  std::vector<unsigned char> referencia, genuina, outro;
  // 64 repeated bytes that the template reader refuses.
  const std::vector<unsigned char> lixo = std::vector<unsigned char>(64, 0xAB);
};

TEST_F(SessaoTest, IdentifyNeedsAPrepareNotFollowedByAVerification) {
  int32_t pontos = -1;
  // Without a prepared reference, identify fails and still writes 0 to the score.
  EXPECT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoNaoPreparado);
  EXPECT_EQ(pontos, 0);
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  EXPECT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoCasou);
  EXPECT_GE(pontos, 35);
  EXPECT_EQ(sessao.identifica(outro.data(), &pontos), kResultadoNaoCasou);
  // A verification in between drops the prepared reference, so the next identify fails as if no
  // prepare had run.
  EXPECT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  pontos = -1;
  EXPECT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoNaoPreparado);
  EXPECT_EQ(pontos, 0);
}

TEST_F(SessaoTest, TemplatesThatDoNotReadOrFit) {
  int32_t pontos = 77;
  // An unreadable template on either side is refused before matching and the score is left as it
  // was.
  EXPECT_EQ(sessao.verifica(referencia.data(), lixo.data(), &pontos), kResultadoTemplateInvalido);
  EXPECT_EQ(sessao.verifica(lixo.data(), referencia.data(), &pontos), kResultadoTemplateInvalido);
  EXPECT_EQ(pontos, 77) << "the score is written only once the matcher ran";
  const auto grande = grandeDemais();
  ASSERT_FALSE(grande.empty());
  // The oversized template reads but is refused for its size on either side, and also as a
  // reference to prepare.
  EXPECT_EQ(sessao.verifica(grande.data(), referencia.data(), &pontos), kResultadoTemplateInvalido);
  EXPECT_EQ(sessao.verifica(referencia.data(), grande.data(), &pontos), kResultadoTemplateInvalido);
  EXPECT_EQ(sessao.preparaIdentificacao(lixo.data()), kResultadoReferenciaInvalida);
  EXPECT_EQ(sessao.preparaIdentificacao(grande.data()), kResultadoReferenciaInvalida);
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  EXPECT_EQ(sessao.identifica(lixo.data(), &pontos), kResultadoTemplateInvalido);
  EXPECT_EQ(sessao.identifica(grande.data(), &pontos), kResultadoTemplateInvalido);
}

TEST_F(SessaoTest, MoreMinutiaeThanTheMatcherHoldsAreCutToTheBest) {
  const auto muitas = comMinucias(150);
  int32_t pontos = 0;
  // 150 minutiae are cut to the 100 the matcher holds on both sides, segments stay within 1000,
  // and the template still matches itself.
  EXPECT_EQ(sessao.verifica(muitas.data(), muitas.data(), &pontos), kResultadoCasou);
  EXPECT_EQ(sessao.templateReferencia().minutiaCount, 100);
  EXPECT_EQ(sessao.templateConsulta().minutiaCount, 100);
  EXPECT_LE(sessao.templateReferencia().segmentCount, 1000);
}

TEST_F(SessaoTest, FailedPrepareKeepsThePreparedReference) {
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  int32_t antes = 0;
  ASSERT_EQ(sessao.identifica(genuina.data(), &antes), kResultadoCasou);
  const int32_t minucias = sessao.templateReferencia().minutiaCount;
  // Bytes the format-1 reader takes in full, refused only for their size.
  EXPECT_EQ(sessao.preparaIdentificacao(grandeDemais().data()), kResultadoReferenciaInvalida);
  EXPECT_TRUE(sessao.preparado());
  EXPECT_EQ(sessao.templateReferencia().minutiaCount, minucias);
  int32_t depois = 0;
  EXPECT_EQ(sessao.identifica(genuina.data(), &depois), kResultadoCasou);
  // The reference kept in place gives the same score as before the refused prepare.
  EXPECT_EQ(depois, antes);
}

TEST_F(SessaoTest, ScoreEqualToTheThresholdIsAMatch) {
  int32_t pontos = 0;
  ASSERT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  const int32_t verificado = pontos;
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  ASSERT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoCasou);
  const int32_t identificado = pontos;

  ParametrosIdentificador v = comLimiar(pv, verificado);
  sessao.defineParametrosVerificacao(&v);
  // A score equal to the threshold matches; one point higher flips the result while the same score
  // is still reported.
  EXPECT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  v.limiarDecisao = verificado + 1;
  sessao.defineParametrosVerificacao(&v);
  EXPECT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoNaoCasou);
  EXPECT_EQ(pontos, verificado);
  // With the set used here the second stage is not called, so its bonus stays 0.
  EXPECT_EQ(sessao.bonusSegundoEstagio(), 0);

  // The identify threshold takes effect at the next identification.
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  ParametrosIdentificador i = comLimiar(pi, identificado);
  sessao.defineParametrosIdentificacao(&i);
  EXPECT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoCasou);
  i.limiarDecisao = identificado + 1;
  sessao.defineParametrosIdentificacao(&i);
  EXPECT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoNaoCasou);
}

// The ridge comparison stands in as a fixed bonus that records its pairs.
class SessaoComBonus : public RdSessaoIdentificacao {
 public:
  using RdSessaoIdentificacao::RdSessaoIdentificacao;
  // Fixed bonus returned by every call.
  int32_t bonus = 0;
  // -1 marks a second stage that was never called.
  int32_t quantidade = -1;
  std::vector<std::pair<int32_t, int32_t>> pares;

 protected:
  // Records the pairs it receives, in order, and returns the fixed bonus in place of any ridge
  // comparison.
  int32_t pontuaSegundoEstagio(const RdTemplate&, const RdTemplate&, const int32_t* a,
                               const int32_t* b, int32_t n) override {
    quantidade = n;
    pares.clear();
    for (int32_t k = 0; k < n; ++k) pares.emplace_back(a[k], b[k]);
    return bonus;
  }
};

TEST_F(SessaoTest, SecondStageBonusMustExceedTheThreshold) {
  int32_t pontos = 0;
  ASSERT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  const int32_t s = pontos;
  ParametrosIdentificador v = pv;
  v.limiarSegundoEstagio = 1;  // rule 1: the pairs of the match
  v.limiarDecisao = s + 5;
  SessaoComBonus comBonus(&pi, &v, &kLimitesSinteticos, 256);
  comBonus.bonus = 5;
  // s + 5 equals the threshold yet is no match: with a bonus the total must exceed the threshold,
  // so bonus 6 giving s + 6 is needed.
  EXPECT_EQ(comBonus.verifica(referencia.data(), genuina.data(), &pontos), kResultadoNaoCasou);
  EXPECT_EQ(pontos, s + 5);
  EXPECT_EQ(comBonus.bonusSegundoEstagio(), 5);
  // Under rule 1 the second stage gets exactly the matched minutia pairs.
  EXPECT_EQ(comBonus.quantidade, comBonus.logVerificacao().minuciasCasadas);
  comBonus.bonus = 6;
  EXPECT_EQ(comBonus.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  EXPECT_EQ(pontos, s + 6);
}

TEST(SegundoEstagio, EveryMinutiaPairUpTo1024) {
  const Dedo a = geraDedo(5, 40), b = geraDedo(6, 40);
  ASSERT_EQ(a.pontos.size(), 40u);
  ASSERT_EQ(b.pontos.size(), 40u);
  // Threshold 200 keeps the two unrelated fingers from matching, so only the pair list is
  // examined.
  ParametrosIdentificador v = comLimiar(parametrosVerificacaoPadrao, 200);
  // Asks for every reference and query pair among 40 minutiae: 40 x 40 = 1600, cut to the first
  // 1024.
  v.minuciasTodosPares = 40;
  SessaoComBonus sessao(nullptr, &v, &kLimitesSinteticos, 256);
  int32_t pontos = 0;
  EXPECT_EQ(sessao.verifica(bytesDoDedo(a).data(), bytesDoDedo(b).data(), &pontos),
            kResultadoNaoCasou);
  ASSERT_EQ(sessao.quantidade, 1024);
  // Pairs run reference-major, entry k being (k / 40, k % 40): 999 is (24, 39), 1000 is (25, 0)
  // and the last, 1023, is (25, 23).
  EXPECT_EQ(sessao.pares[999], std::make_pair(24, 39));
  EXPECT_EQ(sessao.pares[1000], std::make_pair(25, 0));
  EXPECT_EQ(sessao.pares[1023], std::make_pair(25, 23));
  // With the shipped sets the second stage never runs.
  SessaoComBonus padrao(nullptr, nullptr, &kLimitesSinteticos, 256);
  padrao.verifica(bytesDoDedo(a).data(), bytesDoDedo(b).data(), &pontos);
  EXPECT_EQ(padrao.quantidade, -1);
}

TEST_F(SessaoTest, VerificationPairsAreThoseOfTheBestPeak) {
  // A rotation peak height only the true rotation reaches: the last pass
  // ends without a graph, the first one has it.
  ParametrosIdentificador v = comLimiar(parametrosIdentificacaoPadrao, 20);
  // Height 250 lets only the true rotation form a peak; the pass for the last peak ends without a
  // graph.
  v.alturaPicoRotacao = 250;
  sessao.defineParametrosVerificacao(&v);
  int32_t pontos = 0;
  ASSERT_EQ(sessao.verifica(referencia.data(), genuina.data(), &pontos), kResultadoCasou);
  ASSERT_EQ(sessao.logIdentificacao().grafo, nullptr) << "the last peak built no graph";
  EXPECT_EQ(sessao.logIdentificacao().pontuacao, pontos) << "the log names the best peak";
  const ParesCorrespondentes* pares = sessao.obtemParesVerificacao();
  ASSERT_NE(pares, nullptr);
  // A second call returns the same object.
  EXPECT_EQ(sessao.obtemParesVerificacao(), pares);
  const int32_t n = sessao.logVerificacao().minuciasCasadas;
  ASSERT_GT(n, 20);
  // Every exported correspondence must follow the known alignment: the
  // query is the reference turned by `rotacao` and shifted by (dx, dy).
  const RdTemplate& r = sessao.templateReferencia();
  const RdTemplate& q = sessao.templateConsulta();
  // Each reference minutia is turned by rotacao about (250, 250) and shifted by (dx, dy) to
  // predict where it lies in the query.
  const double c = std::cos(rotacao * M_PI / 180), s = std::sin(rotacao * M_PI / 180);
  int alinhados = 0;
  for (int32_t k = 0; k < n; ++k) {
    const Minutia& a = r.minutiae[pares->minuciasReferencia()[k]];
    const Minutia& b = q.minutiae[pares->minuciasConsulta()[k]];
    const double px = a.x - 250, py = a.y - 250;
    const double ex = 250 + px * c + py * s + dx, ey = 250 + py * c - px * s + dy;
    if (std::hypot(b.x - ex, b.y - ey) <= 4) ++alinhados;
  }
  // At least 90 percent must lie within 4 px; the integer form avoids a division.
  EXPECT_GE(alinhados * 10, n * 9) << alinhados << " of " << n;
}

TEST_F(SessaoTest, IdentificationPairsAreExportedOnce) {
  ASSERT_EQ(sessao.preparaIdentificacao(referencia.data()), kResultadoPronto);
  int32_t pontos = 0;
  ASSERT_EQ(sessao.identifica(genuina.data(), &pontos), kResultadoCasou);
  const ParesCorrespondentes* pares = sessao.obtemParesIdentificacao();
  ASSERT_NE(pares, nullptr);
  const int32_t primeiro = pares->minuciasReferencia()[0];
  EXPECT_EQ(sessao.obtemParesIdentificacao(), pares);
  // The second export left the contents unchanged.
  EXPECT_EQ(pares->minuciasReferencia()[0], primeiro);
  // A candidate too small for a rotation peak builds no graph: no pairs.
  const auto bytes = bytesDoDedo(geraDedo(9, 3));
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(sessao.identifica(bytes.data(), &pontos), kResultadoNaoCasou);
  EXPECT_EQ(pontos, 0);
  EXPECT_EQ(sessao.obtemParesIdentificacao(), nullptr);
}

}  // namespace
}  // namespace ridgel::test
