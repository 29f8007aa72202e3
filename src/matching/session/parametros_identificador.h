// The seventeen tuning values of the segment matcher and the two process-wide
// default sets, one for identification and one for verification.
#pragma once

#include <cstdint>

namespace ridgel {

// A plain value: copied whole wherever it travels, never shared by pointer.
// Default-constructed, it holds the verification defaults.
struct ParametrosIdentificador {
  int32_t limiarSegundoEstagio = 0;      // score above which the second stage runs; <= 0: never
  int32_t minuciasTodosPares = 0;        // second stage: compare every minutia pair up to this count
  int32_t minuciasListaPares = 0;        // second stage: end-minutia pairs up to this count
  int32_t minuciasGrafoPares = 0;        // second stage: pairs of a fresh graph evaluation
  int32_t limiarDecisao = 25;            // decision threshold (score)
  int32_t toleranciaRotacao = 180;       // reference index rotation tolerance, degrees 0..180
  int32_t translacaoMaxima2 = 90000;     // squared translation bound of a segment pair, pixels^2
  int32_t toleranciaPicoRotacao = 45;    // distance from the rotation peak, degrees
  int32_t distanciaPicoTranslacao2 = 2000;  // squared distance from the translation peak
  int32_t alturaPicoRotacao = 2;         // smoothed rotation peak height must exceed this
  int32_t alturaPicoTranslacao = 2;      // weighted translation peak height must exceed this
  int32_t toleranciaDirecao = 15;        // minutia direction against its segment, degrees
  int32_t paresMinimos = 2;              // shorter filtered pair lists score 0
  int32_t toleranciaComprimentoMin = 5;  // lower clamp of the length tolerance, pixels
  int32_t toleranciaComprimentoMax = 12; // upper clamp of the length tolerance, pixels
  int32_t pesoSegmentos = 2;             // score per matched segment
  int32_t pesoMinucias = -2;             // score per matched minutia
};

static_assert(sizeof(ParametrosIdentificador) == 17 * sizeof(int32_t),
              "seventeen int32 fields");

// Builds a set from its 17 fields in record order.
constexpr ParametrosIdentificador parametrosDeCampos(const int32_t (&c)[17]) {
  return {c[0], c[1], c[2],  c[3],  c[4],  c[5],  c[6],  c[7], c[8],
          c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16]};
}

// The default sets: constants, so they are ready before any other static
// initialiser runs.
inline constexpr ParametrosIdentificador parametrosIdentificacaoPadrao =
    parametrosDeCampos({0, 0, 0, 0, 45, 180, 90000, 16, 400, 15, 10, 15, 5, 5, 12, 2, -2});
inline constexpr ParametrosIdentificador parametrosVerificacaoPadrao =
    parametrosDeCampos({0, 0, 0, 0, 25, 180, 90000, 45, 2000, 2, 2, 15, 2, 5, 12, 2, -2});

}  // namespace ridgel
