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

// The segment matcher's interface: the four match roads (each returns the
// score of the query against the reference), the parameters and the
// reference preparation.
class RdIdentificadorBase {
 public:
  virtual ~RdIdentificadorBase() = default;
  virtual int32_t verificaImpressao(const RdTemplate& referencia, const RdTemplate& consulta) = 0;
  virtual int32_t identificaImpressao(const RdTemplate& referencia,
                                      const RdTemplate& consulta) = 0;
  virtual int32_t identificaImpressaoPreparada(const RdTemplate& referencia,
                                               const RdTemplate& consulta) = 0;
  virtual int32_t identificaImpressaoLatente(const RdTemplate& referencia,
                                             const RdTemplate& consulta) = 0;
  virtual void defineParametros(ParametrosIdentificador parametros) = 0;
  virtual void obtemParametros(ParametrosIdentificador* parametros) const = 0;
  // 1 when the reference is indexed; 0 when it does not fit the matcher.
  virtual int32_t preparaReferencia(const RdTemplate& referencia, int32_t toleranciaRotacao,
                                    bool toleranciaLarga) = 0;
  virtual void ajustaLimiarPicos(int32_t valor) = 0;
  virtual void restauraParametros() = 0;
};

}  // namespace ridgel
