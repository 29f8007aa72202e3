// Verifications and identifications per second of the identification
// session on one core, for synthetic templates of 40, 60 and 100 minutiae
// (format 1, half genuine and half impostor comparisons).
#include <benchmark/benchmark.h>

#include <vector>

#include "matching/session/rd_sessao_identificacao.h"
#include "matching/synthetic_fingerprints.h"

namespace ridgel::test {
namespace {

constexpr int kDedos = 16;

struct Amostras {
  std::vector<std::vector<unsigned char>> referencias;
  std::vector<std::vector<unsigned char>> genuinas;  // one other impression per finger
};

Amostras geraAmostras(int minucias) {
  Amostras a;
  for (int f = 0; f < kDedos; ++f) {
    Sorteio s(4000 + f);
    // 100 minutiae at 18 px need a wider frame than the default.
    const Dedo d = geraDedo(900 + 31 * f, minucias, minucias > 80 ? 16 : 18, 90, 410);
    a.referencias.push_back(bytesDoDedo(d));
    a.genuinas.push_back(bytesDoDedo(
        copiaGenuina(d, 7000 + f, s.real(-20, 20), s.entre(-30, 30), s.entre(-30, 30), 0.15, 1)));
  }
  return a;
}

ParametrosIdentificador comLimiar(ParametrosIdentificador p, int32_t limiar) {
  p.limiarDecisao = limiar;
  return p;
}

void BM_Verificacao(benchmark::State& state) {
  const Amostras a = geraAmostras(static_cast<int>(state.range(0)));
  const ParametrosIdentificador pi = comLimiar(parametrosIdentificacaoPadrao, 35);
  const ParametrosIdentificador pv = comLimiar(parametrosVerificacaoPadrao, 20);
  RdSessaoIdentificacao sessao(&pi, &pv, &kLimitesSinteticos, 256);
  size_t i = 0;
  for (auto _ : state) {
    const size_t f = i % kDedos;
    // Even steps genuine, odd steps an impostor.
    const auto& outro = (i & 1) == 0 ? a.genuinas[f] : a.genuinas[(f + 5) % kDedos];
    int32_t pontos = 0;
    benchmark::DoNotOptimize(sessao.verifica(a.referencias[f].data(), outro.data(), &pontos));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Identificacao(benchmark::State& state) {
  const Amostras a = geraAmostras(static_cast<int>(state.range(0)));
  const ParametrosIdentificador pi = comLimiar(parametrosIdentificacaoPadrao, 35);
  const ParametrosIdentificador pv = comLimiar(parametrosVerificacaoPadrao, 20);
  RdSessaoIdentificacao sessao(&pi, &pv, &kLimitesSinteticos, 256);
  if (sessao.preparaIdentificacao(a.referencias[0].data()) != kResultadoPronto) {
    state.SkipWithError("prepare failed");
    return;
  }
  // The prepared finger's other impression among the impostors.
  std::vector<const std::vector<unsigned char>*> candidatos;
  for (int f = 0; f < kDedos; ++f) candidatos.push_back(&a.genuinas[f]);
  candidatos.push_back(&a.referencias[1]);
  size_t i = 0;
  for (auto _ : state) {
    int32_t pontos = 0;
    benchmark::DoNotOptimize(
        sessao.identifica(candidatos[i % candidatos.size()]->data(), &pontos));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_Verificacao)->Arg(40)->Arg(60)->Arg(100);
BENCHMARK(BM_Identificacao)->Arg(40)->Arg(60)->Arg(100);

}  // namespace
}  // namespace ridgel::test
