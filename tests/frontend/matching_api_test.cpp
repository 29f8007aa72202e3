// RdVerify, RdIdentifyPrepare and RdIdentify through the engine context:
// decisions with the contexts' thresholds, the error codes, the parameter
// pushes, the last operation, and hostile templates.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/context/context_table.h"
#include "frontend/context/ridgel_context.h"
#include "frontend/library_fixture.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

class MatchingApiTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
  }
  static RidgelContext::LastOperation lastOperation(int id = 0) {
    auto* c = static_cast<RidgelContext*>(contextTable().lockContext(id));
    const RidgelContext::LastOperation op = c->lastOperation();
    contextTable().unlockContext(id);
    return op;
  }

  const Dedo dedo = geraDedo(314, 50);
  const std::vector<unsigned char> consulta = bytesDoDedo(dedo);
  const std::vector<unsigned char> genuina = bytesDoDedo(copiaGenuina(dedo, 15, -14, -30, 22));
  const std::vector<unsigned char> outro = bytesDoDedo(geraDedo(2718, 48));
  const std::vector<unsigned char> lixo = std::vector<unsigned char>(64, 0x5A);
};

TEST_F(MatchingApiTest, VerifyAndIdentifyDecide) {
  int score = -1;
  EXPECT_EQ(RdVerify(consulta.data(), genuina.data(), &score, 0), RD_MATCH);
  EXPECT_GE(score, 20);
  EXPECT_EQ(lastOperation(), RidgelContext::kVerify);
  EXPECT_EQ(RdVerify(consulta.data(), outro.data(), &score, 0), RD_OK);
  EXPECT_LT(score, 20);
  EXPECT_EQ(RdIdentifyPrepare(consulta.data(), 0), RD_OK);
  EXPECT_EQ(lastOperation(), RidgelContext::kVerify) << "a prepare is not a match";
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), RD_MATCH);
  EXPECT_GE(score, 35);
  EXPECT_EQ(lastOperation(), RidgelContext::kIdentify);
  EXPECT_EQ(RdIdentify(outro.data(), &score, 0), RD_OK);
}

TEST_F(MatchingApiTest, ErrorCodes) {
  int score = 5;
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), RD_ERROR_WRONG_STATE);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(RdIdentifyPrepare(lixo.data(), 0), RD_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), RD_ERROR_WRONG_STATE);
  ASSERT_EQ(RdIdentifyPrepare(consulta.data(), 0), RD_OK);
  EXPECT_EQ(RdIdentify(lixo.data(), &score, 0), RD_ERROR_INVALID_TEMPLATE);
  EXPECT_EQ(RdVerify(consulta.data(), lixo.data(), &score, 0), RD_ERROR_INVALID_TEMPLATE);
  EXPECT_EQ(RdVerify(lixo.data(), consulta.data(), &score, 0), RD_ERROR_INVALID_TEMPLATE);
  EXPECT_EQ(lastOperation(), RidgelContext::kNone);
  // The failed verification still discarded the prepared query.
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), RD_ERROR_WRONG_STATE);
}

TEST_F(MatchingApiTest, ThresholdsReachTheMatcher) {
  // A sparse finger and a poor impression of it, so the scores stay inside
  // the thresholds the API accepts (10..200).
  const Dedo esparso = geraDedo(27, 30, 30);
  const std::vector<unsigned char> consulta = bytesDoDedo(esparso);
  const std::vector<unsigned char> genuina =
      bytesDoDedo(copiaGenuina(esparso, 8, 9, 12, -6, 0.45, 2));
  int score = 0;
  ASSERT_EQ(RdVerify(consulta.data(), genuina.data(), &score, 0), RD_MATCH);
  const int verified = score;
  ASSERT_LT(verified, 200);
  ASSERT_EQ(RdSetVerifyParameters(verified, 180, 0), RD_OK);
  EXPECT_EQ(RdVerify(consulta.data(), genuina.data(), &score, 0), RD_MATCH);
  ASSERT_EQ(RdSetVerifyParameters(verified + 1, 180, 0), RD_OK);
  EXPECT_EQ(RdVerify(consulta.data(), genuina.data(), &score, 0), RD_OK);
  EXPECT_EQ(score, verified);

  ASSERT_EQ(RdIdentifyPrepare(consulta.data(), 0), RD_OK);
  ASSERT_EQ(RdIdentify(genuina.data(), &score, 0), RD_MATCH);
  const int identified = score;
  ASSERT_LT(identified, 200);
  ASSERT_EQ(RdSetIdentifyParameters(identified + 1, 180, 0), RD_OK);
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), RD_OK) << "no new prepare needed";
  // Out of range: the defaults (threshold 45) reach the matcher too.
  ASSERT_EQ(RdSetIdentifyParameters(5, 180, 0), RD_DEFAULT_USED);
  EXPECT_EQ(RdIdentify(genuina.data(), &score, 0), identified >= 45 ? RD_MATCH : RD_OK);
}

// An ISO/IEC 19794-2 finger minutiae record of one view with n minutiae.
std::vector<unsigned char> registroIso(int n) {
  std::vector<unsigned char> b;
  auto u8 = [&](int v) { b.push_back(static_cast<unsigned char>(v)); };
  auto u16 = [&](int v) { u8(v >> 8); u8(v & 0xFF); };
  const int length = 24 + 4 + 6 * n + 2;
  for (char c : {'F', 'M', 'R', '\0', ' ', '2', '0', '\0'}) u8(c);
  u16(length >> 16);
  u16(length & 0xFFFF);
  u16(0);        // capture equipment
  u16(500);      // image width
  u16(500);      // image height
  u16(197);      // resolution x, pixels per cm
  u16(197);      // resolution y
  u8(1);         // finger views
  u8(0);         // reserved
  u8(1);         // finger position
  u8(0);         // view and impression type
  u8(80);        // finger quality
  u8(n);
  for (int i = 0; i < n; ++i) {
    u16((1 << 14) | (20 + 4 * i));  // ending, x
    u16(20 + 3 * i);                // y
    u8((i * 11) % 256);             // angle, 1.40625-degree units
    u8(60);                         // quality
  }
  u16(0);  // no extended data
  return b;
}

// Templates a reader accepts but the matcher must survive: too many
// minutiae, far-off coordinates, unknown attributes, unsorted or
// degenerate segments.
std::vector<std::vector<unsigned char>> hostis() {
  std::vector<std::vector<unsigned char>> out;
  auto comMinucias = [](int n) {
    auto t = std::make_unique<RdTemplate>(nullptr);
    t->reserveMinutiae(n);
    for (int i = 0; i < n; ++i) {
      Minutia m;
      m.x = static_cast<int16_t>(20 + 30 * (i % 15));
      m.y = static_cast<int16_t>(20 + 30 * (i / 15));
      m.angle = static_cast<int16_t>((i * 37) % 360);
      t->minutiae[t->minutiaCount++] = m;
    }
    return t;
  };
  auto formato = [](const RdTemplate& t, int code) {
    std::vector<unsigned char> b(1 << 16);
    int size = static_cast<int>(b.size());
    if (t.serializaFormato(b.data(), &size, code) == nullptr) return std::vector<unsigned char>();
    b.resize(static_cast<size_t>(size));
    return b;
  };
  auto muitas = comMinucias(150);
  muitas->geraSegmentosPadrao();  // format 1 stores no template without segments
  out.push_back(formato(*muitas, 1));
  out.push_back(registroIso(120));
  // Classic records keep segments exactly as stored.
  auto classico = templateDoDedo(geraDedo(99, 40));
  for (int k = 0; k < classico->segmentCount; ++k) classico->segments[k].attribute = 255;
  out.push_back(formato(*classico, 99));
  // The writer refuses a segment angle its reader refuses: store 10, then
  // put 200 into the record's angle field of segment 3.
  classico->segments[3].angle = 10;
  out.push_back(formato(*classico, 99));
  const size_t anguloSegmento3 = 37 + 7 * static_cast<size_t>(classico->minutiaCount) + 10 * 3 + 4;
  out.back()[anguloSegmento3] = 200;
  out.back()[anguloSegmento3 + 1] = 0;
  classico->minutiae[0].x = -30000;
  classico->minutiae[1].y = -30000;
  classico->minutiae[2].x = -30000;
  classico->minutiae[2].y = -30000;
  out.push_back(formato(*classico, 99));
  for (int k = 0; k < classico->segmentCount; ++k) {
    Segment& s = classico->segments[k];
    s.length = static_cast<int16_t>(k % 2 == 0 ? 707 : 1 + (k * 53) % 700);
    s.angle = static_cast<int16_t>((k * 71) % 180);
    if (k % 5 == 0) s.b = s.a;
  }
  out.push_back(formato(*classico, 99));
  for (int i = 0; i < classico->minutiaCount; ++i) {
    classico->minutiae[i].x = classico->minutiae[i].y = -30000;
  }
  out.push_back(formato(*classico, 99));
  return out;
}

TEST_F(MatchingApiTest, HostileTemplatesAreSafe) {
  const auto casos = hostis();
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(casos[i].empty());
    int score = 0;
    for (const auto* par : {&consulta, &casos[i]}) {
      const int a = RdVerify(casos[i].data(), par->data(), &score, 0);
      const int b = RdVerify(par->data(), casos[i].data(), &score, 0);
      EXPECT_TRUE(a == RD_OK || a == RD_MATCH || a == RD_ERROR_INVALID_TEMPLATE) << a;
      EXPECT_TRUE(b == RD_OK || b == RD_MATCH || b == RD_ERROR_INVALID_TEMPLATE) << b;
    }
    const int prepared = RdIdentifyPrepare(casos[i].data(), 0);
    EXPECT_TRUE(prepared == RD_OK || prepared == RD_ERROR_INVALID_ARGUMENT) << prepared;
    if (prepared == RD_OK) {
      const int r = RdIdentify(consulta.data(), &score, 0);
      EXPECT_TRUE(r == RD_OK || r == RD_MATCH) << r;
    }
    ASSERT_EQ(RdIdentifyPrepare(consulta.data(), 0), RD_OK);
    const int r = RdIdentify(casos[i].data(), &score, 0);
    EXPECT_TRUE(r == RD_OK || r == RD_MATCH || r == RD_ERROR_INVALID_TEMPLATE) << r;
  }
  // More minutiae than the matcher holds are matched on the best of them;
  // a segment angle the classic reader refuses is refused.
  int score = 0;
  EXPECT_EQ(RdVerify(casos[0].data(), consulta.data(), &score, 0), RD_OK);
  EXPECT_EQ(RdVerify(casos[1].data(), consulta.data(), &score, 0), RD_OK);
  EXPECT_EQ(RdVerify(casos[3].data(), consulta.data(), &score, 0), RD_ERROR_INVALID_TEMPLATE);
}

}  // namespace
}  // namespace ridgel::test
