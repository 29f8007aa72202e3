// Genuine and impostor comparisons of synthetic fingerprints through the
// identification session, with the engine contexts' parameter sets.
#include <gtest/gtest.h>

#include <vector>

#include "matching/session/rd_sessao_identificacao.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

// Starts from parametrosIdentificacaoPadrao and changes only limiarDecisao, to 35, so every other
// field keeps that set's value.
constexpr ParametrosIdentificador identificacaoContexto() {
  ParametrosIdentificador p = parametrosIdentificacaoPadrao;
  p.limiarDecisao = 35;
  return p;
}
// Same pattern for the verification side: every field of parametrosVerificacaoPadrao is kept
// except limiarDecisao, which becomes 20.
constexpr ParametrosIdentificador verificacaoContexto() {
  ParametrosIdentificador p = parametrosVerificacaoPadrao;
  p.limiarDecisao = 20;
  return p;
}

// Index f ties the two members: referencias[f] is finger f's template bytes, and copias[f] holds
// that same finger's genuine copies.
struct Conjunto {
  std::vector<std::vector<unsigned char>> referencias;
  std::vector<std::vector<std::vector<unsigned char>>> copias;  // per finger
};

Conjunto geraConjunto(int dedos, int copiasPorDedo) {
  Conjunto c;
  for (int f = 0; f < dedos; ++f) {
    // Each finger gets its own Sorteio seeded 1000 + f, so the set is the same on every run and
    // differs between fingers; the minutia count is drawn from 30..60.
    Sorteio s(1000 + f);
    const Dedo d = geraDedo(77 + 13 * f, s.entre(30, 60));
    c.referencias.push_back(bytesDoDedo(d));
    c.copias.emplace_back();
    for (int k = 0; k < copiasPorDedo; ++k) {
      // Copy k of finger f uses seed 500 + 7f + k, a rotation in -20..20 degrees and a shift of
      // -40..40 px on each axis.
      const Dedo g = copiaGenuina(d, 500 + 7 * f + k, s.real(-20, 20), s.entre(-40, 40),
                                  s.entre(-40, 40));
      c.copias.back().push_back(bytesDoDedo(g));
    }
  }
  return c;
}

TEST(Sinteticos, GenuinePairsMatchAndImpostorsDoNot) {
  const ParametrosIdentificador pi = identificacaoContexto();
  const ParametrosIdentificador pv = verificacaoContexto();
  // The session keeps the addresses of pi and pv, which are declared first and so outlive it.
  RdSessaoIdentificacao sessao(&pi, &pv, &kLimitesSinteticos, 256);
  const int dedos = 12;
  // With 12 fingers and 3 copies each, every reference meets 36 probes: 432 verifications, of
  // which 36 are genuine.
  const Conjunto c = geraConjunto(dedos, 3);
  for (int f = 0; f < dedos; ++f) {
    for (int g = 0; g < dedos; ++g) {
      for (const auto& copia : c.copias[g]) {
        // Starts at -1 so a failure message shows -1 when the call never wrote a score.
        int32_t pontos = -1;
        const int32_t r = sessao.verifica(c.referencias[f].data(), copia.data(), &pontos);
        // A pair is genuine exactly when the probe's finger index equals the reference's.
        if (f == g) {
          EXPECT_EQ(r, kResultadoCasou) << "finger " << f << " score " << pontos;
        } else {
          EXPECT_EQ(r, kResultadoNaoCasou) << "fingers " << f << ", " << g << " score " << pontos;
        }
      }
    }
  }
  for (int f = 0; f < dedos; ++f) {
    // identifica compares against the reference bound here, so a failed preparation must stop the
    // test; each f binds its own reference before its 36 probes.
    ASSERT_EQ(sessao.preparaIdentificacao(c.referencias[f].data()), kResultadoPronto);
    for (int g = 0; g < dedos; ++g) {
      for (const auto& copia : c.copias[g]) {
        int32_t pontos = -1;
        const int32_t r = sessao.identifica(copia.data(), &pontos);
        if (f == g) {
          EXPECT_EQ(r, kResultadoCasou) << "finger " << f << " score " << pontos;
        } else {
          EXPECT_EQ(r, kResultadoNaoCasou) << "fingers " << f << ", " << g << " score " << pontos;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ridgel::test
