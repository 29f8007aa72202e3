// Segment matcher: construction, parameters and the capacity check.
#include "matching/segment/rd_identificador_v1.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "features/template/rd_template.h"
#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

namespace {

constexpr int32_t kIndiceMaximo = 32767;  // pair and graph fields are int16

// Checks the limits the tables are sized by and gives a list's capacity.
int32_t capacidadeLista(const TemplateLimits& limites) {
  // Limits that are not positive or do not fit the int16 fields are reported as std::bad_alloc,
  // the same as a failed allocation. Example: maxSegments 200 gives lists of 50 x 200 = 10000
  // pairs.
  if (limites.maxMinutiae <= 0 || limites.maxSegments <= 0 || limites.maxX <= 0 ||
      limites.maxY <= 0 || limites.maxSegments > kIndiceMaximo ||
      limites.maxMinutiae > kIndiceMaximo || limites.maxX > kIndiceMaximo ||
      limites.maxY > kIndiceMaximo) {
    throw std::bad_alloc();
  }
  return kParesPorSegmento * limites.maxSegments;
}

RdMaquinaVirtualBase* exigeServicos(RdMaquinaVirtualBase* servicos) {
  // Used in logVerificacao_'s initializer, the first member built from servicos in declaration
  // order, so a null servicos throws before any member uses it.
  if (servicos == nullptr) throw std::bad_alloc();
  return servicos;
}

template <typename T>
T* alocaArena(RdMaquinaVirtualBase& servicos, int32_t quantidade) {
  void* p = servicos.aloca(quantidade * static_cast<int32_t>(sizeof(T)));
  // A null block from the host allocator becomes std::bad_alloc.
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

RdIdentificadorV1::RdIdentificadorV1(RdMaquinaVirtualBase* servicos, RelatorErros* relator,
                                     ParametrosIdentificador parametros, TemplateLimits limites)
    : relator_(relator),
      parametros_(parametros),
      limites_(limites),
      parametrosSalvos_(),
      logVerificacao_(exigeServicos(servicos)),
      logIdentificacao_(servicos),
      logLatente_(servicos),
      pares_(new ParesCorrespondentes()),
      acumulador_(limites.maxX, limites.maxY),
      grade_(limites.maxX, limites.maxY),
      listaCandidatos_(capacidadeLista(limites)),
      listaJanela_(capacidadeLista(limites)),
      listaTrabalho_(capacidadeLista(limites)),
      grafo_(kCapacidadesGrafoMatcher, servicos, &limites_),
      servicos_(servicos) {
  // The diagonal is squared in 64 bits. Example: maxX 300 and maxY 400 give 250000, so the length
  // index has 500 entries for lengths 0..499.
  const int64_t diagonal2 = static_cast<int64_t>(limites_.maxX) * limites_.maxX +
                            static_cast<int64_t>(limites_.maxY) * limites_.maxY;
  arvore_.assign(static_cast<size_t>(std::sqrt(static_cast<double>(diagonal2))),
                 IntervaloComprimento{});
  const size_t colunas = static_cast<size_t>(limites_.maxSegments);
  // Flat tables with one row per attribute class or degree, each row maxSegments wide, addressed
  // through posicao.
  atributoCompativel_.assign(kAtributosIndexados * colunas, 0);
  direcaoInicio_.assign(360 * colunas, 0);
  direcaoFim_.assign(360 * colunas, 0);
  angulosReferencia_.assign(colunas, 0);
  histograma_.limpa();
  // The window settings follow the parameters, so defineParametros repeats this call.
  listaCandidatos_.defineJanelas(parametros_.alturaPicoRotacao, kLarguraJanelaPadrao,
                                 parametros_.toleranciaPicoRotacao);
  try {
    contagemA_ = alocaArena<uint16_t>(*servicos_, limites_.maxMinutiae);
    contagemB_ = alocaArena<uint16_t>(*servicos_, limites_.maxMinutiae);
    conexao_ = alocaArena<uint16_t>(*servicos_, limites_.maxSegments);
  } catch (...) {
    servicos_->libera(contagemA_);
    servicos_->libera(contagemB_);
    throw;
  }
}

RdIdentificadorV1::~RdIdentificadorV1() {
  servicos_->libera(contagemA_);
  servicos_->libera(contagemB_);
  servicos_->libera(conexao_);
}

void RdIdentificadorV1::defineParametros(ParametrosIdentificador parametros) {
  parametros_ = parametros;
  listaCandidatos_.defineJanelas(parametros_.alturaPicoRotacao, kLarguraJanelaPadrao,
                                 parametros_.toleranciaPicoRotacao);
}

void RdIdentificadorV1::obtemParametros(ParametrosIdentificador* parametros) const {
  if (parametros != nullptr) *parametros = parametros_;
}

void RdIdentificadorV1::ajustaLimiarPicos(int32_t valor) {
  // The parameters are saved before the zero-weight test, so restauraParametros works either way.
  // Example: valor 120 with pesoSegmentos 4 sets both peak heights to 30.
  parametrosSalvos_ = parametros_;
  if (parametros_.pesoSegmentos == 0) return;  // no height follows from a zero weight
  const int64_t altura = static_cast<int64_t>(valor) / parametros_.pesoSegmentos;
  const int32_t limitada = static_cast<int32_t>(std::min<int64_t>(altura, INT32_MAX));
  parametros_.alturaPicoRotacao = limitada;
  parametros_.alturaPicoTranslacao = limitada;
}

void RdIdentificadorV1::restauraParametros() { parametros_ = parametrosSalvos_; }

bool RdIdentificadorV1::fitsCapacity(const RdTemplate& t) const {
  // Negative counts are rejected as well as counts above the limits.
  return t.minutiaCount >= 0 && t.minutiaCount <= limites_.maxMinutiae && t.segmentCount >= 0 &&
         t.segmentCount <= limites_.maxSegments;
}

int16_t RdIdentificadorV1::diferencaAngulo(int32_t a, int32_t b) {
  // Example: a 10, b 350 gives -340, brought up to 20; a 350, b 10 gives 340, brought down to -20.
  int32_t d = (a - b) % 360;
  if (d > 179) d -= 360;
  if (d < -180) d += 360;
  return static_cast<int16_t>(d);
}

}  // namespace ridgel
