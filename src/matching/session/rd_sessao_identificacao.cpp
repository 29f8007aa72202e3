// Identification session: construction, the three match operations, the
// decision and the pairs for the display.
#include "matching/session/rd_sessao_identificacao.h"

#include <utility>

#include "features/template/rd_template.h"
#include "matching/curves/grade_curvas.h"
#include "matching/segment/rd_identificador_v1.h"
#include "matching/services/rd_maquina_virtual_it.h"

namespace ridgel {

RdSessaoIdentificacao::RdSessaoIdentificacao(const ParametrosIdentificador* identificacao,
                                             const ParametrosIdentificador* verificacao,
                                             const TemplateLimits* limites, int32_t arenaKB)
    : parametrosIdentificacao_(identificacao != nullptr ? *identificacao
                                                        : parametrosIdentificacaoPadrao),
      parametrosVerificacao_(verificacao != nullptr ? *verificacao : parametrosVerificacaoPadrao),
      limites_(limites != nullptr ? *limites : defaultTemplateLimits) {
  const int32_t arena = arenaKB < 1 || arenaKB > INT32_MAX / 1024 ? kArenaSessaoKB : arenaKB;
  servicos_ = std::make_unique<RdMaquinaVirtualIT>(arena * 1024);
  identificador_ = std::make_unique<RdIdentificadorV1>(servicos_.get(), nullptr,
                                                       parametrosIdentificacao_, limites_);
  templateReferencia_ = std::make_unique<RdTemplate>(&limites_);
  templateConsulta_ = std::make_unique<RdTemplate>(&limites_);
  templateLeitura_ = std::make_unique<RdTemplate>(&limites_);
  limitesLeitura_ = templateLeitura_->limits;
  paresSegundoEstagio_ = std::make_unique<ParesCorrespondentes>();
  gradeCurvas_ = std::make_unique<GradeCurvas>(limites_.maxY, limites_.maxX);
  logIdentificacao_ = &identificador_->logIdentificacao();
  logVerificacao_ = &identificador_->logVerificacao();
}

RdSessaoIdentificacao::~RdSessaoIdentificacao() = default;

bool RdSessaoIdentificacao::le(RdTemplate& t, const unsigned char* bytes) const {
  // A reader may raise the coordinate bounds to take a record of other
  // software whose minutiae lie past them; that holds for that record only.
  // Every read starts from the session's own bounds, so a template gets the
  // same answer whatever the work buffer held before. The capacities stay:
  // they are only the sizes of the arrays.
  t.limits.maxX = limitesLeitura_.maxX;
  t.limits.maxY = limitesLeitura_.maxY;
  if (t.deserializa(bytes) == nullptr) return false;
  // Records of other software may hold more minutiae than the matcher does:
  // it compares the best of them.
  t.mantemMinuciasDeMaiorQualidade(limites_.maxMinutiae);
  return identificador_->fitsCapacity(t);
}

void RdSessaoIdentificacao::defineParametrosIdentificacao(
    const ParametrosIdentificador* parametros) {
  if (parametros != nullptr) parametrosIdentificacao_ = *parametros;
}

void RdSessaoIdentificacao::defineParametrosVerificacao(const ParametrosIdentificador* parametros) {
  if (parametros != nullptr) parametrosVerificacao_ = *parametros;
}

int32_t RdSessaoIdentificacao::verifica(const unsigned char* primeiro,
                                        const unsigned char* segundo, int32_t* pontos) {
  preparado_ = false;
  bonusSegundoEstagio_ = 0;
  try {
    if (!le(*templateConsulta_, segundo)) return kResultadoTemplateInvalido;
    if (!le(*templateReferencia_, primeiro)) return kResultadoTemplateInvalido;
    return verificaTemplates(pontos);
  } catch (...) {
    return kResultadoExcecao;
  }
}

int32_t RdSessaoIdentificacao::verificaTemplates(int32_t* pontos) {
  try {
    paresExportados_ = nullptr;
    identificador_->defineParametros(parametrosVerificacao_);
    identificador_->preparaReferencia(*templateReferencia_, parametrosVerificacao_.toleranciaRotacao,
                                      true);
    *pontos = identificador_->identificaImpressao(*templateReferencia_, *templateConsulta_);
    return decide(parametrosVerificacao_, true, pontos);
  } catch (...) {
    return kResultadoExcecao;
  }
}

int32_t RdSessaoIdentificacao::preparaIdentificacao(const unsigned char* referencia) {
  try {
    if (!le(*templateLeitura_, referencia)) return kResultadoReferenciaInvalida;
    std::swap(templateLeitura_, templateReferencia_);
  } catch (...) {
    return kResultadoExcecao;
  }
  return preparaReferenciaCarregada();
}

int32_t RdSessaoIdentificacao::preparaReferenciaCarregada() {
  try {
    identificador_->defineParametros(parametrosIdentificacao_);
    identificador_->preparaReferencia(*templateReferencia_,
                                      parametrosIdentificacao_.toleranciaRotacao, false);
  } catch (...) {
    // The index may be half built: nothing stays prepared.
    preparado_ = false;
    return kResultadoExcecao;
  }
  preparado_ = true;
  return kResultadoPronto;
}

int32_t RdSessaoIdentificacao::identifica(const unsigned char* candidato, int32_t* pontos) {
  bonusSegundoEstagio_ = 0;
  *pontos = 0;
  if (!preparado_) return kResultadoNaoPreparado;
  try {
    if (!le(*templateConsulta_, candidato)) return kResultadoTemplateInvalido;
  } catch (...) {
    return kResultadoExcecao;
  }
  return identificaTemplate(pontos);
}

int32_t RdSessaoIdentificacao::identificaTemplate(int32_t* pontos) {
  try {
    paresExportados_ = nullptr;
    identificador_->identificaImpressaoPreparada(*templateReferencia_, *templateConsulta_);
    *pontos = logIdentificacao_->pontuacao;
    return decide(parametrosIdentificacao_, false, pontos);
  } catch (...) {
    return kResultadoExcecao;
  }
}

int32_t RdSessaoIdentificacao::decide(const ParametrosIdentificador& parametros,
                                      bool verificacao, int32_t* pontos) {
  if (*pontos >= parametros.limiarDecisao) return kResultadoCasou;
  int32_t bonus = 0;
  if (!segundoEstagio(parametros, verificacao, *pontos, &bonus)) return kResultadoNaoCasou;
  *pontos += bonus;
  return *pontos > parametros.limiarDecisao ? kResultadoCasou : kResultadoNaoCasou;
}

const ParesCorrespondentes* RdSessaoIdentificacao::obtemParesVerificacao() {
  // The pairs the verification kept are those of its best peak; whether the
  // last peak evaluated built a graph says nothing about them.
  if (!identificador_->paresDoMelhorPasso()) return nullptr;
  if (paresExportados_ == nullptr) paresExportados_ = &identificador_->pares();
  return paresExportados_;
}

const ParesCorrespondentes* RdSessaoIdentificacao::obtemParesIdentificacao() {
  if (logIdentificacao_->grafo == nullptr) return nullptr;
  if (paresExportados_ == nullptr) {
    identificador_->grafo().exportaPares(identificador_->pares(), *templateReferencia_,
                                         *templateConsulta_);
    paresExportados_ = &identificador_->pares();
  }
  return paresExportados_;
}

}  // namespace ridgel
