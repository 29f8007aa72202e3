// The real matcher under concurrent contexts: eight threads, one context
// each, running the same verifications and identifications, get the scores
// and decisions of a single thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "frontend/library_fixture.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

// Checks that eight threads, each on its own context, get exactly the scores and decisions that
// context 0 gets alone. SetUp builds three reference fingers and a copy of each as candidates.
// sequencia runs one fixed order of calls on a given context: every verification and every
// identification. Each call is stored as a Resultado, its return code and score compared as a
// pair.
struct Resultado {
  int codigo, pontos;
  bool operator==(const Resultado& o) const { return codigo == o.codigo && pontos == o.pontos; }
};

class MatchingConcurrencyTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(RD_OK, RdInitialize());
    // Candidate f is a genuine copy of reference f, so only the three same-index pairs should
    // match.
    for (int f = 0; f < 3; ++f) {
      const Dedo d = geraDedo(600 + f, 40 + 5 * f);
      referencias.push_back(bytesDoDedo(d));
      candidatos.push_back(bytesDoDedo(copiaGenuina(d, 60 + f, 8.0 * f - 8, 10 * f, -15)));
    }
  }

  // Every reference against every candidate, verified and then identified.
  std::vector<Resultado> sequencia(int context) const {
    std::vector<Resultado> r;
    for (const auto& ref : referencias) {
      for (const auto& c : candidatos) {
        // A score left unwritten stays -1 and so still shows in the comparison.
        int pontos = -1;
        r.push_back({RdVerify(ref.data(), c.data(), &pontos, context), pontos});
      }
      // The prepare's return code is kept with score 0, so a failed prepare also breaks equality.
      r.push_back({RdIdentifyPrepare(ref.data(), context), 0});
      for (const auto& c : candidatos) {
        int pontos = -1;
        r.push_back({RdIdentify(c.data(), &pontos, context), pontos});
      }
    }
    return r;
  }

  std::vector<std::vector<unsigned char>> referencias, candidatos;
};

TEST_F(MatchingConcurrencyTest, EightContextsGiveTheSingleThreadScores) {
  const std::vector<Resultado> esperado = sequencia(0);
  int matches = 0;
  for (const Resultado& r : esperado) matches += r.codigo == RD_MATCH;
  // 3 references × (3 verifies + 1 prepare + 3 identifies) give 21 results. Six matches means each
  // genuine pair matches in both verify and identify.
  ASSERT_EQ(matches, 6) << "three genuine pairs, verified and identified";

  constexpr int kThreads = 8;
  std::vector<std::vector<Resultado>> obtido(kThreads);
  std::vector<int> ids(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // On failure the thread leaves id -1 and empty results, and the ASSERT_GE below catches it.
      if (RdCreateContext(&ids[t]) != RD_OK) return;
      obtido[t] = sequencia(ids[t]);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    // Context 0 already exists, so every created id should be at least 1.
    ASSERT_GE(ids[t], 1) << t;
    EXPECT_TRUE(obtido[t] == esperado) << "thread " << t;
    EXPECT_EQ(RdDestroyContext(ids[t]), RD_OK);
  }
}

}  // namespace
}  // namespace ridgel::test
