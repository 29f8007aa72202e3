// RdIdentificadorV1: the segment matcher: its members and tables, the
// reference index (preparaReferencia), the candidate segment pairs with their
// rotation votes (geraCandidatos), and the peak filters, graph evaluation and
// score of the match roads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "features/template/template_records.h"
#include "matching/segment/acumulador_rotacao_translacao.h"
#include "matching/segment/histograma_rotacao.h"
#include "matching/segment/histograma_translacao.h"
#include "matching/segment/lista_pares_segmentos.h"
#include "matching/segment/pares_correspondentes.h"
#include "matching/segment/rd_grafo_ck.h"
#include "matching/segment/rd_identificador_base.h"
#include "matching/segment/resultados_log.h"

namespace ridgel {

class RdMaquinaVirtualBase;

// Candidate pairs per reference segment capacity.
inline constexpr int32_t kParesPorSegmento = 50;
// Marks "no rotation within tolerance" in the rotation tables.
inline constexpr int32_t kRotacaoVazia = 0x01010101;
inline constexpr int32_t kAtributosIndexados = 64;  // classes 0..62 and 63 = unknown
inline constexpr CapacidadesGrafo kCapacidadesGrafoMatcher{4000, 20000, 10000};

// First and last reference segment (by index) of compatible length.
struct IntervaloComprimento {
  int32_t primeiro = 0;
  int32_t ultimo = -1;
};

// Everything is allocated by the constructor and reused by every call; a
// match allocates nothing. Not thread-safe (one per context, under its lock).
// Not copyable.
class RdIdentificadorV1 : public RdIdentificadorBase {
 public:
  // servicos must outlive the matcher; relator may be null. Throws
  // std::bad_alloc when a table, list or arena block cannot be had, or when
  // a capacity of the limits is not positive.
  RdIdentificadorV1(RdMaquinaVirtualBase* servicos, RelatorErros* relator,
                    ParametrosIdentificador parametros, TemplateLimits limites);
  ~RdIdentificadorV1() override;
  RdIdentificadorV1(const RdIdentificadorV1&) = delete;
  RdIdentificadorV1& operator=(const RdIdentificadorV1&) = delete;

  void defineParametros(ParametrosIdentificador parametros) override;
  void obtemParametros(ParametrosIdentificador* parametros) const override;
  void ajustaLimiarPicos(int32_t valor) override;
  void restauraParametros() override;

  // True when the template's minutiae and segments fit the matcher's tables.
  // A template read by the session may have grown past the limits the
  // matcher was built with; such a template cannot be compared.
  bool fitsCapacity(const RdTemplate& t) const;

  // Builds the length index and the rotation, attribute and direction tables
  // of the reference (segments in ascending order of length). Returns 1; 0
  // when the reference does not fit (the index is then empty, so no query
  // gets candidates).
  int32_t preparaReferencia(const RdTemplate& referencia, int32_t toleranciaRotacao,
                            bool toleranciaLarga) override;
  // Appends every compatible (reference segment, query segment) pair to
  // listaCandidatos (emptied by the caller) and votes its rotation in
  // histograma (cleared here). referencia must be the prepared reference.
  // A query that does not fit, or a query segment whose length is outside
  // the index, yields no candidates.
  void geraCandidatos(const RdTemplate& referencia, const RdTemplate& consulta);

  // ---- Match roads and score ----------------------------------------------
  // Verification road: three rotation peaks, the best score wins (the first
  // on ties). Fills pares and logVerificacao with the best peak; leaves
  // logIdentificacao describing the last peak evaluated, with the best
  // peak's rotation, translation and score. 0 for an empty template.
  int32_t identificaImpressao(const RdTemplate& referencia, const RdTemplate& consulta) override;
  // Identification road: one rotation peak against the prepared reference;
  // fills logIdentificacao only.
  int32_t identificaImpressaoPreparada(const RdTemplate& referencia,
                                       const RdTemplate& consulta) override;
  // Rotation-window drivers over listaCandidatos, which they empty first:
  // they generate no candidates, so they return 0.
  int32_t verificaImpressao(const RdTemplate& referencia, const RdTemplate& consulta) override;
  int32_t identificaImpressaoLatente(const RdTemplate& referencia,
                                     const RdTemplate& consulta) override;
  // Graph evaluation of a filtered pair list (sorted here); records the
  // graph, the matched counts and the score in the log.
  int32_t avaliaPares(const RdTemplate& referencia, const RdTemplate& consulta,
                      ListaParesSegmentos& lista, RdResultadosLog& log);
  // S x pesoSegmentos + M x pesoMinucias, at least 0, plus 10 M / m (m the
  // smaller minutia count; no share when m is not positive).
  static int32_t pontuacao(int32_t segmentosCasados, int32_t minuciasCasadas,
                           int32_t menorQuantidade, const ParametrosIdentificador& parametros);
  // True when the best pass of the last identificaImpressao evaluated a
  // graph, so pares holds its correspondences.
  bool paresDoMelhorPasso() const { return paresDoMelhorPasso_; }

  // ---- Filters; each returns the number of pairs it removed ---------------
  // Removes the pairs that connect to no other pair through both the
  // reference and the query minutia of one end.
  int32_t filtraConexoes(ListaParesSegmentos& lista, const RdTemplate& referencia,
                         const RdTemplate& consulta);
  // The same, withdrawing each removed pair's rotation from the histogram.
  int32_t filtraConexoesRotacao(ListaParesSegmentos& lista, const RdTemplate& referencia,
                                const RdTemplate& consulta, HistogramaRotacao& histograma);
  // The same, withdrawing each removed pair's translation from grade.
  int32_t filtraConexoesTranslacao(ListaParesSegmentos& lista, const RdTemplate& referencia,
                                   const RdTemplate& consulta);
  // Removes the pairs whose rotation differs from the given one by more
  // than toleranciaPicoRotacao.
  int32_t filtraRotacao(ListaParesSegmentos& lista, int32_t rotacao);
  // Computes every pair's translation under the rotation, votes it in grade
  // (cleared first) and removes the pairs beyond translacaoMaxima2.
  int32_t calculaTranslacoes(ListaParesSegmentos& lista, const RdTemplate& referencia,
                             const RdTemplate& consulta, int32_t rotacao);
  // Removes the pairs whose translation lies farther than
  // distanciaPicoTranslacao2 (squared) from (px, py).
  int32_t filtraDistanciaTranslacao(ListaParesSegmentos& lista, int32_t px, int32_t py);

  // Length tolerance of the reference index for a segment length.
  static int32_t toleranciaComprimento(int32_t comprimento, bool larga, int32_t minimo,
                                       int32_t maximo);
  // a - b brought into -180..179, for a and b in 0..359.
  static int16_t diferencaAngulo(int32_t a, int32_t b);

  // ---- State read by the match roads, the session and tests -------------
  const ParametrosIdentificador& parametros() const { return parametros_; }
  const TemplateLimits& limites() const { return limites_; }
  ListaParesSegmentos& listaCandidatos() { return listaCandidatos_; }
  ListaParesSegmentos& listaJanela() { return listaJanela_; }
  ListaParesSegmentos& listaTrabalho() { return listaTrabalho_; }
  HistogramaRotacao& histograma() { return histograma_; }
  HistogramaTranslacao& grade() { return grade_; }
  AcumuladorRotacaoTranslacao& acumulador() { return acumulador_; }
  RdGrafoCK& grafo() { return grafo_; }
  ParesCorrespondentes& pares() { return *pares_; }
  RdVerificaLog& logVerificacao() { return logVerificacao_; }
  RdIdentificaLog& logIdentificacao() { return logIdentificacao_; }
  RdIdentificaLatenteLog& logLatente() { return logLatente_; }
  RdMaquinaVirtualBase& servicos() { return *servicos_; }
  RelatorErros* relator() { return relator_; }
  // Per-minutia pair counts (maxMinutiae each) and per-query-segment
  // connection values (maxSegments) of the connection filter; 16 bits, so
  // dense templates cannot wrap them.
  uint16_t* contagemA() { return contagemA_; }
  uint16_t* contagemB() { return contagemB_; }
  uint16_t* conexao() { return conexao_; }
  // Entries of the length index: trunc(sqrt(maxX^2 + maxY^2)).
  int32_t tamanhoArvore() const { return static_cast<int32_t>(arvore_.size()); }
  const IntervaloComprimento& arvore(int32_t comprimento) const { return arvore_[comprimento]; }
  // The rotation aligning a query segment of angle 0..179 with reference
  // segment j, same sense or flipped; kRotacaoVazia when it is beyond the
  // rotation tolerance of the last preparation.
  int32_t rotacaoDireta(int32_t angulo, int32_t segmento) const {
    return rotacaoDiretaDe(angulosReferencia_[segmento], angulo, toleranciaRotacao_);
  }
  int32_t rotacaoInvertida(int32_t angulo, int32_t segmento) const {
    return rotacaoInvertidaDe(angulosReferencia_[segmento], angulo, toleranciaRotacao_);
  }
  // For a reference angle g and query angle theta: the same sense aligns
  // when |g - theta| is within the tolerance; the flipped sense when theta
  // lies at most g + T - 180 (rotation g - theta - 180) or, taking
  // precedence, at least g - T + 180 (rotation g - theta + 180).
  static int32_t rotacaoDiretaDe(int32_t g, int32_t theta, int32_t tolerancia) {
    return theta >= g - tolerancia && theta <= g + tolerancia ? g - theta : kRotacaoVazia;
  }
  static int32_t rotacaoInvertidaDe(int32_t g, int32_t theta, int32_t tolerancia) {
    if (g < tolerancia && theta >= g - tolerancia + 180) return g - theta + 180;
    if (g + tolerancia >= 180 && theta <= g + tolerancia - 180) return g - theta - 180;
    return kRotacaoVazia;
  }
  bool atributoCompativel(int32_t atributo, int32_t segmento) const {
    return atributoCompativel_[posicao(atributo, segmento)] != 0;
  }

 private:
  size_t posicao(int32_t linha, int32_t segmento) const {
    return static_cast<size_t>(linha) * static_cast<size_t>(limites_.maxSegments) +
           static_cast<size_t>(segmento);
  }
  void constroiArvore(const RdTemplate& referencia, bool toleranciaLarga);
  void preencheRotacoes(const RdTemplate& referencia, int32_t toleranciaRotacao);
  void preencheAtributos(const RdTemplate& referencia);
  void preencheDirecoes(const RdTemplate& referencia);
  // The filters and score of one rotation peak over listaTrabalho.
  int32_t cadeiaPico(const RdTemplate& referencia, const RdTemplate& consulta,
                     HistogramaRotacao& histograma, int32_t pico);
  // The connection filter with a hook called for every removed pair.
  template <typename Retirada>
  int32_t filtraConexoesCom(ListaParesSegmentos& lista, const RdTemplate& referencia,
                            const RdTemplate& consulta, Retirada retirada);
  // The window drivers' shared loop; latente selects the latent road.
  int32_t percorreJanelas(const RdTemplate& referencia, const RdTemplate& consulta, bool latente);
  bool templateVazio(const RdTemplate& t, const char* operacao);

  RelatorErros* relator_;
  ParametrosIdentificador parametros_;
  TemplateLimits limites_;
  ParametrosIdentificador parametrosSalvos_;
  RdVerificaLog logVerificacao_;
  RdIdentificaLog logIdentificacao_;
  RdIdentificaLatenteLog logLatente_;
  std::unique_ptr<ParesCorrespondentes> pares_;
  AcumuladorRotacaoTranslacao acumulador_;
  HistogramaRotacao histograma_;
  HistogramaTranslacao grade_;
  ListaParesSegmentos listaCandidatos_;
  ListaParesSegmentos listaJanela_;
  ListaParesSegmentos listaTrabalho_;
  std::vector<IntervaloComprimento> arvore_;
  RdGrafoCK grafo_;
  uint16_t* contagemA_ = nullptr;
  uint16_t* contagemB_ = nullptr;
  uint16_t* conexao_ = nullptr;
  RdMaquinaVirtualBase* servicos_;
  int32_t toleranciaRotacao_ = 0;            // of the last preparation, 0..180
  std::vector<uint8_t> atributoCompativel_;  // [64][maxSegments]
  std::vector<uint8_t> direcaoInicio_;       // [360][maxSegments]
  std::vector<uint8_t> direcaoFim_;          // [360][maxSegments]
  std::vector<int16_t> angulosReferencia_;   // [maxSegments], 0..179
  int32_t segmentosReferencia_ = 0;          // segments of the prepared reference
  bool paresDoMelhorPasso_ = false;
};

}  // namespace ridgel
