// Scores over the records of a second-stage result block, beside the bonus
// the session uses: the best record, mean linked points, and relative
// agreement and penalty measures.
#pragma once

#include <cstdint>

#include "matching/curves/comparador_curvas.h"

namespace ridgel {

// The record with the most linked points (the first of equals), or null
// when no record has any.
const RegistroCandidato* melhorRegistro(const ResultadoSegundoEstagio& r);
// Mean of the positive pontosLigados of the four records (the sum when
// none is positive, i.e. 0).
double mediaPontosLigados(const ResultadoSegundoEstagio& r);
// With v = min(quantidade / 100, 1): -1 without a best record; v when
// v >= 0.6, the best record has fewer than 500 linked points or the mean is
// below 350; else v plus the best record's agreement (per 6000 checks) less
// its split penalties (per 100), limited to 0..1.
double pontuacaoComDeriva(const ResultadoSegundoEstagio& r, int32_t quantidade);
// v plus the best agreement-less-penalty among the records with more than
// three quarters of the best record's linked points, or more than 3000;
// only when the best record has at least 500; never below 0.
double pontuacaoSelecionada(const ResultadoSegundoEstagio& r, int32_t quantidade);
// Among the records with more than 700 linked points, the largest relative
// agreement (x 0.3) less split penalties (per 100): written to
// melhorPontuacao and its record returned (null when none qualifies).
const RegistroCandidato* melhorRegistroRelativo(ResultadoSegundoEstagio& r);
// Over the first 2 x numeroRegistros records with more linked points than
// the mean: the mean split penalty (per 100), and the relative difference
// (x 0.3) of agreeing and disagreeing distances, and of small and large
// drifts. 0 when no record qualifies.
double mediaPenalidades(const ResultadoSegundoEstagio& r);
double diferencaRelativaDistancias(const ResultadoSegundoEstagio& r);
double diferencaRelativaDeriva(const ResultadoSegundoEstagio& r);

}  // namespace ridgel
