// The second stage on one core: painting a template of wavy ridges into the
// curve grid, one ridge comparison started from a matched pair (curves of
// 210 points, 8 to 30 ridges 10 pixels apart), and a whole identification
// whose second stage compares every minutia pair.
#include <benchmark/benchmark.h>

#include <vector>

#include "features/formats/serializador_template.h"
#include "matching/curves/comparador_curvas.h"
#include "matching/curves/curve_templates.h"
#include "matching/curves/grade_curvas.h"
#include "matching/session/rd_sessao_identificacao.h"

namespace ridgel::test {
namespace {

void preenche(RdTemplate& t, int cristas, int dx) {
  const auto linhas = cristasOnduladas(cristas, 10, dx, 0);
  acrescentaPolilinhas(t, linhas);
  minuciasNasPontas(t, linhas);
}

void BM_PintaGrade(benchmark::State& state) {
  const int cristas = static_cast<int>(state.range(0));
  RdTemplate t(&kLimitesCurvas);
  preenche(t, cristas, 0);
  GradeCurvas grade(kLimitesCurvas.maxY, kLimitesCurvas.maxX);
  for (auto _ : state) {
    t.curves.reset();  // rebuilt and painted again
    grade.pinta(t);
    benchmark::DoNotOptimize(t.curves.get());
  }
}
BENCHMARK(BM_PintaGrade)->Arg(8)->Arg(20)->Arg(30);

void BM_ComparaPar(benchmark::State& state) {
  const int cristas = static_cast<int>(state.range(0));
  RdTemplate a(&kLimitesCurvas), b(&kLimitesCurvas);
  preenche(a, cristas, 0);
  preenche(b, cristas, 5);
  GradeCurvas grade(kLimitesCurvas.maxY, kLimitesCurvas.maxX);
  grade.pinta(a);
  grade.pinta(b);
  ComparadorCurvas comparador(a, b, a.curves.get(), b.curves.get());
  int32_t par = 2 * (cristas / 2);  // the first end of a middle ridge
  int64_t ligados = 0;
  for (auto _ : state) {
    ResultadoSegundoEstagio r;
    comparador.compara(r, &par, &par, 1);
    ligados = r.registros[0].pontosLigados;
  }
  state.counters["pontosLigados"] = static_cast<double>(ligados);
}
BENCHMARK(BM_ComparaPar)->Arg(8)->Arg(20)->Arg(30);

std::vector<unsigned char> formato3(int cristas, int dx) {
  RdTemplate t(&kLimitesCurvas);
  preenche(t, cristas, dx);
  t.geraSegmentosPadrao();
  std::vector<unsigned char> b(1 << 16);
  int tamanho = static_cast<int>(b.size());
  if (t.serializaFormato(b.data(), &tamanho, kFormat3) == nullptr) return {};
  b.resize(static_cast<size_t>(tamanho));
  return b;
}

// One candidate against a prepared reference of 8 ridges (16 minutiae):
// reading, the first stage, painting the candidate and its 256 ridge
// comparisons; the reference is painted once.
void BM_IdentificaTodosPares(benchmark::State& state) {
  const std::vector<unsigned char> referencia = formato3(8, 0);
  const std::vector<unsigned char> candidato = formato3(8, 5);
  ParametrosIdentificador p = parametrosIdentificacaoPadrao;
  p.minuciasTodosPares = 16;
  RdSessaoIdentificacao sessao(&p, nullptr, &kLimitesCurvas, 256);
  if (sessao.preparaIdentificacao(referencia.data()) != kResultadoPronto) {
    state.SkipWithError("reference not prepared");
    return;
  }
  int32_t pontos = 0;
  for (auto _ : state) {
    sessao.identifica(candidato.data(), &pontos);
    benchmark::DoNotOptimize(pontos);
  }
  state.counters["bonus"] = sessao.bonusSegundoEstagio();
}
BENCHMARK(BM_IdentificaTodosPares);

}  // namespace
}  // namespace ridgel::test
