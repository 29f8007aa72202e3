// The default matcher parameter sets.
#include "matching/session/parametros_identificador.h"

namespace ridgel {

// Copies the seventeen values in the field order of ParametrosIdentificador, so c[4] is
// limiarDecisao and c[16] is pesoMinucias.
ParametrosIdentificador parametrosDeCampos(const int32_t (&c)[17]) {
  ParametrosIdentificador p;
  p.limiarSegundoEstagio = c[0];
  p.minuciasTodosPares = c[1];
  p.minuciasListaPares = c[2];
  p.minuciasGrafoPares = c[3];
  p.limiarDecisao = c[4];
  p.toleranciaRotacao = c[5];
  p.translacaoMaxima2 = c[6];
  p.toleranciaPicoRotacao = c[7];
  p.distanciaPicoTranslacao2 = c[8];
  p.alturaPicoRotacao = c[9];
  p.alturaPicoTranslacao = c[10];
  p.toleranciaDirecao = c[11];
  p.paresMinimos = c[12];
  p.toleranciaComprimentoMin = c[13];
  p.toleranciaComprimentoMax = c[14];
  p.pesoSegmentos = c[15];
  p.pesoMinucias = c[16];
  return p;
}

// Against the verification set, identification asks for a higher decision threshold, 45 against
// 25, a narrower rotation peak, 16 against 45 degrees, higher peaks and five pairs instead of two.
const ParametrosIdentificador parametrosIdentificacaoPadrao =
    parametrosDeCampos({0, 0, 0, 0, 45, 180, 90000, 16, 400, 15, 10, 15, 5, 5, 12, 2, -2});

const ParametrosIdentificador parametrosVerificacaoPadrao =
    parametrosDeCampos({0, 0, 0, 0, 25, 180, 90000, 45, 2000, 2, 2, 15, 2, 5, 12, 2, -2});

}  // namespace ridgel
