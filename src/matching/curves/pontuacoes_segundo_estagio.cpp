// Scores over the records of a second-stage result block.
#include "matching/curves/pontuacoes_segundo_estagio.h"

#include <algorithm>
#include <vector>

namespace ridgel {
namespace {

// Number of records in a result block; acimaDaMedia never indexes past it, whatever
// numeroRegistros says.
constexpr int kRegistros = ResultadoSegundoEstagio::kRegistros;
// A count of this many pairs or more gives full weight.
constexpr double kQuantidadePlena = 100;
// pontuacaoComDeriva returns the plain count weight once it reaches this, so only weaker counts
// get the agreement adjustment.
constexpr double kVMaximoSemAjuste = 0.6;
// Both adjusted scores need the best record to have at least this many linked points before any
// adjustment applies.
constexpr int32_t kLigadosMinimos = 500;
constexpr double kMediaLigadosMinima = 350;
// Converts an agreeing-less-disagreeing distance count into score units: 1200 more agreeing than
// disagreeing distances adds 0.2.
constexpr double kChecagensPorPonto = 6000;
// A record above this many linked points enters pontuacaoSelecionada even when it has no more than
// three quarters of the best record's count.
constexpr int32_t kLigadosSelecionados = 3000;
constexpr int32_t kLigadosRelativos = 700;
constexpr double kPesoRelativo = 0.3;

// Splits into more parts weigh more: 3 two-way splits and 1 three-way split give (6 + 5) / 100 =
// 0.11.
double penalidade(const RegistroCandidato& r) {
  return (2.0 * r.divisoesEmDuas + 5.0 * r.divisoesEmTres + 8.0 * r.divisoesOutras) / 100.0;
}

double pesoQuantidade(int32_t quantidade) {
  // Linear below the plenum, so 40 pairs give 0.4 and 150 give 1.0.
  return quantidade >= kQuantidadePlena ? 1.0 : quantidade / kQuantidadePlena;
}

// (a - b) / max(a, b) x 0.3, 0 when both are 0.
double relativa(double a, double b) {
  const double maior = std::max(a, b);
  // With a = 300 and b = 100: (300 - 100) / 300 x 0.3 = 0.2.
  return maior == 0 ? 0 : (a - b) / maior * kPesoRelativo;
}

// The first 2 x numeroRegistros records with more linked points than the
// mean of the four.
std::vector<const RegistroCandidato*> acimaDaMedia(const ResultadoSegundoEstagio& r) {
  std::vector<const RegistroCandidato*> v;
  const double media = mediaPontosLigados(r);
  // The mean used for the test comes from all records, even when the scan covers fewer of them.
  const int n = std::clamp(2 * r.numeroRegistros, 0, kRegistros);
  for (int i = 0; i < n; ++i) {
    // Strictly above the mean: with one record at 600 and the others at 0, the mean is 600 and no
    // record qualifies.
    if (r.registros[i].pontosLigados > media) v.push_back(&r.registros[i]);
  }
  return v;
}

}  // namespace

const RegistroCandidato* melhorRegistro(const ResultadoSegundoEstagio& r) {
  const RegistroCandidato* melhor = nullptr;
  for (const RegistroCandidato& c : r.registros) {
    // Records with no linked points are never chosen, and the strict comparison keeps the first of
    // equals.
    if (c.pontosLigados > 0 && (melhor == nullptr || c.pontosLigados > melhor->pontosLigados)) {
      melhor = &c;
    }
  }
  return melhor;
}

double mediaPontosLigados(const ResultadoSegundoEstagio& r) {
  double soma = 0;
  int n = 0;
  for (const RegistroCandidato& c : r.registros) {
    if (c.pontosLigados > 0) soma += c.pontosLigados, ++n;
  }
  // max(n, 1) avoids a division by zero; with no positive record the sum is 0, so the result is 0.
  return soma / std::max(n, 1);
}

double pontuacaoComDeriva(const ResultadoSegundoEstagio& r, int32_t quantidade) {
  const RegistroCandidato* melhor = melhorRegistro(r);
  // -1 stays apart from a real weight of 0.
  if (melhor == nullptr) return -1;
  const double v = pesoQuantidade(quantidade);
  if (v >= kVMaximoSemAjuste || melhor->pontosLigados < kLigadosMinimos ||
      mediaPontosLigados(r) < kMediaLigadosMinima) {
    return v;
  }
  // Negative when disagreeing distances outnumber agreeing ones. With v = 0.4, 3000 agreeing and
  // 600 disagreeing distances, and a penalty of 0.1, the result is 0.4 + 0.4 - 0.1 = 0.7.
  const double concordancia =
      (melhor->distanciasConcordantes - melhor->distanciasDiscordantes) / kChecagensPorPonto;
  return std::clamp(v + concordancia - penalidade(*melhor), 0.0, 1.0);
}

double pontuacaoSelecionada(const ResultadoSegundoEstagio& r, int32_t quantidade) {
  const double v = pesoQuantidade(quantidade);
  const RegistroCandidato* melhor = melhorRegistro(r);
  if (melhor == nullptr || melhor->pontosLigados < kLigadosMinimos) return v;
  double ajuste = 0;
  bool algum = false;
  for (const RegistroCandidato& c : r.registros) {
    // The best record always passes, because it is at least 500 and best x 4 > best x 3, so ajuste
    // is set at least once. With a best of 1000, a record with 750 is skipped but one with 751 is
    // kept.
    if (c.pontosLigados * 4 <= melhor->pontosLigados * 3 && c.pontosLigados <= kLigadosSelecionados) {
      continue;
    }
    // A negative difference counts as 0, which keeps the agreement term in 0..1. Penalties can
    // still make a record's adjustment negative.
    const double diferenca = std::max(c.distanciasConcordantes - c.distanciasDiscordantes, 0);
    const double a = std::min(diferenca / kChecagensPorPonto, 1.0) - penalidade(c);
    if (!algum || a > ajuste) ajuste = a, algum = true;
  }
  return std::max(v + ajuste, 0.0);
}

const RegistroCandidato* melhorRegistroRelativo(ResultadoSegundoEstagio& r) {
  const RegistroCandidato* melhor = nullptr;
  double pontuacao = 0;
  for (const RegistroCandidato& c : r.registros) {
    if (c.pontosLigados <= kLigadosRelativos) continue;
    const double p = relativa(c.distanciasConcordantes, c.distanciasDiscordantes) - penalidade(c);
    if (melhor == nullptr || p > pontuacao) melhor = &c, pontuacao = p;
  }
  // melhorPontuacao keeps its previous value when no record qualifies.
  if (melhor != nullptr) r.melhorPontuacao = pontuacao;
  return melhor;
}

double mediaPenalidades(const ResultadoSegundoEstagio& r) {
  const auto v = acimaDaMedia(r);
  double soma = 0;
  for (const RegistroCandidato* c : v) soma += penalidade(*c);
  return v.empty() ? 0 : soma / static_cast<double>(v.size());
}

double diferencaRelativaDistancias(const ResultadoSegundoEstagio& r) {
  double a = 0, b = 0;
  // acimaDaMedia recomputes the mean and the selection on each call.
  for (const RegistroCandidato* c : acimaDaMedia(r)) {
    a += c->distanciasConcordantes;
    b += c->distanciasDiscordantes;
  }
  return relativa(a, b);
}

double diferencaRelativaDeriva(const ResultadoSegundoEstagio& r) {
  double a = 0, b = 0;
  for (const RegistroCandidato* c : acimaDaMedia(r)) {
    a += c->derivaPequena;
    b += c->derivaGrande;
  }
  return relativa(a, b);
}

}  // namespace ridgel
