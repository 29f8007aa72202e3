// Identification session: the trigger rules of the second stage, the pair
// lists it compares and the ridge comparison that scores them.
#include <algorithm>

#include "features/template/rd_template.h"
#include "matching/curves/comparador_curvas.h"
#include "matching/curves/grade_curvas.h"
#include "matching/segment/rd_identificador_v1.h"
#include "matching/session/rd_sessao_identificacao.h"

namespace ridgel {

// The smaller of the two minutia counts; segundoEstagio compares it with the minutia thresholds to
// choose which pair rule applies.
int32_t RdSessaoIdentificacao::menorNumeroMinucias(const RdTemplate& a, const RdTemplate& b) {
  return std::min(a.minutiaCount, b.minutiaCount);
}

// Pairs are written reference-major. With 3 reference and 2 query minutiae, the pairs are
// (0,0),(0,1),(1,0),(1,1),(2,0),(2,1) and the result is 6. Once 1024 pairs are written, both loops
// stop and later reference minutiae are dropped. An empty template gives 0.
int32_t RdSessaoIdentificacao::paresTodasMinucias(const RdTemplate& referencia,
                                                  const RdTemplate& consulta,
                                                  ParesCorrespondentes& pares) {
  int32_t n = 0;
  for (int32_t i = 0; i < referencia.minutiaCount && n < kParesTodasMinucias; ++i) {
    for (int32_t j = 0; j < consulta.minutiaCount && n < kParesTodasMinucias; ++j) {
      pares.minuciasReferencia()[n] = i;
      pares.minuciasConsulta()[n] = j;
      ++n;
    }
  }
  return n;
}

// Each candidate segment pair contributes up to two minutia pairs: the reference segment's end a
// and end b, each matched with the query segment's corresponding end, or with the opposite end
// when invertido is set. Entries whose segment indices fall outside either template are skipped.
int32_t RdSessaoIdentificacao::paresDaListaCandidatos(ParesCorrespondentes& pares) {
  const ListaParesSegmentos& lista = identificador_->listaCandidatos();
  const RdTemplate& r = *templateReferencia_;
  const RdTemplate& q = *templateConsulta_;
  int32_t* const ma = pares.minuciasReferencia();
  int32_t* const mb = pares.minuciasConsulta();
  int32_t n = 0;
  // Adds (a, b) only if the pair is not already present, found by a linear scan; the callers' n <
  // cap checks keep writes inside the arrays.
  auto acrescenta = [&](int32_t a, int32_t b) {
    for (int32_t k = 0; k < n; ++k) {
      if (ma[k] == a && mb[k] == b) return;
    }
    ma[n] = a;
    mb[n] = b;
    ++n;
  };
  for (int32_t i = 0; i < lista.quantidade() && n < kParesListaCandidatos; ++i) {
    const ParSegmentos& p = lista[i];
    if (p.segmentoA < 0 || p.segmentoA >= r.segmentCount || p.segmentoB < 0 ||
        p.segmentoB >= q.segmentCount) {
      continue;
    }
    const Segment& sa = r.segments[p.segmentoA];
    const Segment& sb = q.segments[p.segmentoB];
    acrescenta(sa.a, p.invertido ? sb.b : sb.a);
    // Checked again because the first acrescenta may have just reached the cap.
    if (n < kParesListaCandidatos) acrescenta(sa.b, p.invertido ? sb.a : sb.b);
  }
  return n;
}

// Re-evaluates the candidate list with a throwaway log, then exports the graph's pairs into
// paresSegundoEstagio_. It returns the log's matched-minutia count as the number of pairs to
// score.
int32_t RdSessaoIdentificacao::obtemParesGrafo() {
  RdVerificaLog log(nullptr);
  identificador_->avaliaPares(*templateReferencia_, *templateConsulta_,
                              identificador_->listaCandidatos(), log);
  identificador_->grafo().exportaPares(*paresSegundoEstagio_, *templateReferencia_,
                                       *templateConsulta_);
  return log.minuciasCasadas;
}

bool RdSessaoIdentificacao::segundoEstagio(const ParametrosIdentificador& parametros,
                                           bool verificacao, int32_t pontos, int32_t* bonus) {
  const RdTemplate& r = *templateReferencia_;
  const RdTemplate& q = *templateConsulta_;
  const int32_t m = menorNumeroMinucias(r, q);
  const ParesCorrespondentes* pares = nullptr;
  int32_t quantidade = 0;
  // Above a positive limiarSegundoEstagio, the match's own pairs are reused. Otherwise m selects a
  // rule by threshold. For example, if minuciasTodosPares is 10 and m is 8, every pair is tried.
  if (parametros.limiarSegundoEstagio >= 1 && pontos > parametros.limiarSegundoEstagio) {
    // The pairs of the match itself, when it built a graph.
    const bool temGrafo = verificacao ? identificador_->paresDoMelhorPasso()
                                      : logIdentificacao_->grafo != nullptr;
    // Without a graph, pares stays null: the bonus becomes 0, yet the stage still counts as run.
    if (temGrafo) {
      pares = verificacao ? obtemParesVerificacao() : obtemParesIdentificacao();
      quantidade = verificacao ? logVerificacao_->minuciasCasadas
                               : logIdentificacao_->minuciasCasadas;
    }
  } else {
    if (m <= parametros.minuciasTodosPares) {
      quantidade = paresTodasMinucias(r, q, *paresSegundoEstagio_);
    } else if (m <= parametros.minuciasListaPares) {
      quantidade = paresDaListaCandidatos(*paresSegundoEstagio_);
    } else if (m <= parametros.minuciasGrafoPares) {
      quantidade = obtemParesGrafo();
    } else {
      // Too many minutiae for any rule: bonusSegundoEstagio_ keeps its previous value.
      return false;
    }
    // A rule that yields no pairs, for example when a template has no minutiae, also skips the
    // stage.
    if (quantidade < 1) return false;
    pares = paresSegundoEstagio_.get();
  }
  // No more than ParesCorrespondentes::kParesMaximos pairs are scored.
  quantidade = std::min(quantidade, ParesCorrespondentes::kParesMaximos);
  // A prepared reference is painted for the first candidate only; every
  // comparison hands its curves back as painted (ComparadorCurvas), so each
  // candidate meets the same reference.
  gradeCurvas_->pinta(*templateReferencia_);
  gradeCurvas_->pinta(*templateConsulta_);
  *bonus = pares == nullptr ? 0
                            : pontuaSegundoEstagio(r, q, pares->minuciasReferencia(),
                                                   pares->minuciasConsulta(), quantidade);
  *bonus = std::max(*bonus, 0);
  // A negative score was raised to 0 just above, so the stored bonus is never negative.
  bonusSegundoEstagio_ = *bonus;
  return true;
}

// Scores each pair separately and keeps the maximum, so the bonus reflects the best single
// starting pair rather than a sum. With quantidade 0, the result is 0.
int32_t RdSessaoIdentificacao::pontuaSegundoEstagio(const RdTemplate& referencia,
                                                    const RdTemplate& consulta,
                                                    const int32_t* minuciasReferencia,
                                                    const int32_t* minuciasConsulta,
                                                    int32_t quantidade) {
  ComparadorCurvas comparador(referencia, consulta, referencia.curves.get(),
                              consulta.curves.get());
  int32_t bonus = 0;
  for (int32_t k = 0; k < quantidade; ++k) {
    ResultadoSegundoEstagio resultado;
    // Offsetting both arrays by k gives the comparator a one-pair view of pair k.
    comparador.compara(resultado, minuciasReferencia + k, minuciasConsulta + k, 1);
    bonus = std::max(bonus, ComparadorCurvas::bonus(resultado.registros[0]));
  }
  return bonus;
}

}  // namespace ridgel
