// RdSessaoIdentificacao: the matcher object of one engine context. Reads
// stored templates into its work buffers, runs the segment matcher for a
// verification or against a prepared reference, decides on the score and
// keeps the last result's pairs for the display.
#pragma once

#include <cstdint>
#include <memory>

#include "features/template/template_records.h"
#include "matching/segment/pares_correspondentes.h"
#include "matching/session/parametros_identificador.h"

namespace ridgel {

class GradeCurvas;
class RdIdentificadorV1;
class RdMaquinaVirtualIT;
class RdTemplate;
class RdIdentificaLog;
class RdVerificaLog;

// Results of the session's operations (the context maps them).
enum ResultadoComparacao : int32_t {
  kResultadoCasou = 2,            // match
  kResultadoPronto = 1,           // identify-prepare done
  kResultadoNaoCasou = 0,         // no match
  kResultadoTemplateInvalido = -1,    // a template does not read (or exceeds the limits)
  kResultadoReferenciaInvalida = -5,  // the reference of identify-prepare does not read
  kResultadoExcecao = -7,         // an exception was caught inside the operation
  kResultadoNaoPreparado = -107,  // identification without a prepared reference
};

// Arena size, in kilobytes, of a session built with a size below 1.
inline constexpr int32_t kArenaSessaoKB = 256;
// Caps of the second stage's pair lists.
inline constexpr int32_t kParesTodasMinucias = 1024;
inline constexpr int32_t kParesListaCandidatos = 4096;

// Not thread-safe: one per context, every call under the context's lock.
// Not copyable.
class RdSessaoIdentificacao {
 public:
  // Null sets or limits take the defaults. Throws std::bad_alloc when a part
  // cannot be made.
  RdSessaoIdentificacao(const ParametrosIdentificador* identificacao,
                        const ParametrosIdentificador* verificacao,
                        const TemplateLimits* limites, int32_t arenaKB);
  virtual ~RdSessaoIdentificacao();
  RdSessaoIdentificacao(const RdSessaoIdentificacao&) = delete;
  RdSessaoIdentificacao& operator=(const RdSessaoIdentificacao&) = delete;

  // Matches the second template (read first) against the first, which the
  // matcher indexes; discards a prepared identification. 2 match, 0 no
  // match, -1 a template does not read, -7 exception. The score is written
  // once the matcher ran.
  int32_t verifica(const unsigned char* primeiro, const unsigned char* segundo, int32_t* pontos);
  // Reads and indexes the reference of the identifications that follow.
  // 1 done, -5 it does not read (the previous preparation stays), -7.
  int32_t preparaIdentificacao(const unsigned char* referencia);
  // Matches a candidate against the prepared reference. 2, 0, -1, -7, or
  // -107 when nothing is prepared; the score is 0 unless the matcher ran.
  int32_t identifica(const unsigned char* candidato, int32_t* pontos);
  // Prepares the reference already held in the reference buffer.
  int32_t preparaReferenciaCarregada();

  void defineParametrosIdentificacao(const ParametrosIdentificador* parametros);
  void defineParametrosVerificacao(const ParametrosIdentificador* parametros);

  // The pairs of the last verification (of its best rotation peak) or of the
  // last identification, for the display; null when the match built no
  // graph. The counts are the matched minutiae and segments of
  // logVerificacao / logIdentificacao.
  const ParesCorrespondentes* obtemParesVerificacao();
  const ParesCorrespondentes* obtemParesIdentificacao();

  // ---- Second-stage pair builders --------------------------------------
  static int32_t menorNumeroMinucias(const RdTemplate& a, const RdTemplate& b);
  // Every (i, j), i over the reference's minutiae, j over the query's, up
  // to 1024, into the reference and query minutia arrays of pares.
  static int32_t paresTodasMinucias(const RdTemplate& referencia, const RdTemplate& consulta,
                                    ParesCorrespondentes& pares);
  // The end-minutia correspondences of the candidate pairs, each once, up
  // to 4096.
  int32_t paresDaListaCandidatos(ParesCorrespondentes& pares);

  bool preparado() const { return preparado_; }
  int32_t bonusSegundoEstagio() const { return bonusSegundoEstagio_; }
  const ParametrosIdentificador& parametrosIdentificacao() const { return parametrosIdentificacao_; }
  const ParametrosIdentificador& parametrosVerificacao() const { return parametrosVerificacao_; }
  const TemplateLimits& limites() const { return limites_; }
  const RdTemplate& templateReferencia() const { return *templateReferencia_; }
  const RdTemplate& templateConsulta() const { return *templateConsulta_; }
  const RdIdentificaLog& logIdentificacao() const { return *logIdentificacao_; }
  const RdVerificaLog& logVerificacao() const { return *logVerificacao_; }
  RdIdentificadorV1& identificador() { return *identificador_; }

 protected:
  // The second stage's bonus for the given correspondences (count pairs of
  // reference and query minutiae), both templates painted into the grid:
  // the best of the ridge comparisons started from each pair, never below 0.
  virtual int32_t pontuaSegundoEstagio(const RdTemplate& referencia, const RdTemplate& consulta,
                                       const int32_t* minuciasReferencia,
                                       const int32_t* minuciasConsulta, int32_t quantidade);

 private:
  // Reads bytes into t from the session's own coordinate bounds, keeping the
  // maxMinutiae minutiae of highest record quality (with segments derived
  // anew) when it holds more; false when no format reads them or the
  // template still exceeds the matcher's limits.
  bool le(RdTemplate& t, const unsigned char* bytes) const;
  int32_t verificaTemplates(int32_t* pontos);
  int32_t identificaTemplate(int32_t* pontos);
  // The decision after the matcher's score: at or above the threshold a
  // match; else the second stage may add a bonus, and the total must then
  // exceed the threshold.
  int32_t decide(const ParametrosIdentificador& parametros, bool verificacao, int32_t* pontos);
  // Collects the pairs of the rule that applies and scores them; false when
  // the second stage does not run.
  bool segundoEstagio(const ParametrosIdentificador& parametros, bool verificacao,
                      int32_t pontos, int32_t* bonus);
  int32_t obtemParesGrafo();

  std::unique_ptr<RdMaquinaVirtualIT> servicos_;
  std::unique_ptr<RdIdentificadorV1> identificador_;
  ParametrosIdentificador parametrosIdentificacao_;
  ParametrosIdentificador parametrosVerificacao_;
  TemplateLimits limites_;
  // The bounds the work buffers are built with (the limits, as the template
  // clamps them); every read into a work buffer starts from them.
  TemplateLimits limitesLeitura_;
  bool preparado_ = false;
  const ParesCorrespondentes* paresExportados_ = nullptr;
  int32_t bonusSegundoEstagio_ = 0;
  std::unique_ptr<RdTemplate> templateReferencia_;
  std::unique_ptr<RdTemplate> templateConsulta_;
  // A prepare reads here and swaps with the reference only when the bytes
  // read, so a failed prepare leaves the prepared reference whole.
  std::unique_ptr<RdTemplate> templateLeitura_;
  std::unique_ptr<ParesCorrespondentes> paresSegundoEstagio_;
  // Rows = maxY, columns = maxX of the limits; its cells are allocated the
  // first time a second stage runs.
  std::unique_ptr<GradeCurvas> gradeCurvas_;
  RdIdentificaLog* logIdentificacao_ = nullptr;
  RdVerificaLog* logVerificacao_ = nullptr;
};

}  // namespace ridgel
