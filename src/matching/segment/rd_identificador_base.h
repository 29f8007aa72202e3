// The matcher's abstract interface and the optional error reporter.
#pragma once

#include <cstdint>

#include "matching/session/parametros_identificador.h"

namespace ridgel {

class RdTemplate;

// Receives the matcher's error reports. No implementation ships; the session
// passes none.
class RelatorErros {
 public:
  virtual ~RelatorErros() = default;
  virtual void relata(const char* classe, const char* operacao, const char* mensagem) = 0;
};

// The segment matcher's parameter and preparation interface; the match roads
// are added beside them by the score evaluation.
class RdIdentificadorBase {
 public:
  virtual ~RdIdentificadorBase() = default;
  virtual void defineParametros(ParametrosIdentificador parametros) = 0;
  virtual void obtemParametros(ParametrosIdentificador* parametros) const = 0;
  // 1 when the reference is indexed; 0 when it does not fit the matcher.
  virtual int32_t preparaReferencia(const RdTemplate& referencia, int32_t toleranciaRotacao,
                                    bool toleranciaLarga) = 0;
  virtual void ajustaLimiarPicos(int32_t valor) = 0;
  virtual void restauraParametros() = 0;
};

}  // namespace ridgel
