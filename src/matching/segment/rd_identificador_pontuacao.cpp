// Segment matcher, second half: the rotation peaks of the candidate pairs,
// the chain of filters of one peak, the graph evaluation and the score, and
// the match roads built on them.
#include <algorithm>

#include "features/template/rd_template.h"
#include "matching/segment/rd_identificador_v1.h"

namespace ridgel {

namespace {

constexpr int32_t kPassosVerificacao = 3;  // rotation peaks tried by the verification road

}  // namespace

// Returns true, and reports through relator_ when one is set, if either count is zero or below; a
// template with minutiae but no segments counts as empty too, since candidates are built from
// segments.
bool RdIdentificadorV1::templateVazio(const RdTemplate& t, const char* operacao) {
  if (t.minutiaCount > 0 && t.segmentCount > 0) return false;
  if (relator_ != nullptr) relator_->relata("RdIdentificadorV1", operacao, "Template nulo");
  return true;
}

// The products are formed in 64 bits, so large weights cannot overflow before the clamp. Example:
// 20 segments at weight 3 plus 12 minutiae at weight 5 gives 120; with menorQuantidade 30 the
// share is 10 x 12 / 30 = 4 (integer division), so the score is 124.
int32_t RdIdentificadorV1::pontuacao(int32_t segmentosCasados, int32_t minuciasCasadas,
                                     int32_t menorQuantidade,
                                     const ParametrosIdentificador& parametros) {
  const int64_t bruta = static_cast<int64_t>(segmentosCasados) * parametros.pesoSegmentos +
                        static_cast<int64_t>(minuciasCasadas) * parametros.pesoMinucias;
  int64_t total = std::clamp<int64_t>(bruta, 0, INT32_MAX);
  // The share is added after the clamp, so a raw sum driven negative by negative weights still
  // ends at 0 plus the share; the final min brings a total pushed past INT32_MAX back to it.
  if (menorQuantidade > 0) total += (10 * static_cast<int64_t>(minuciasCasadas)) / menorQuantidade;
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t RdIdentificadorV1::avaliaPares(const RdTemplate& referencia, const RdTemplate& consulta,
                                       ListaParesSegmentos& lista, RdResultadosLog& log) {
  // The list is sorted by segments before the graph reads it in constroi.
  lista.ordena(kOrdenaPorSegmentos);
  // The graph is cleared first so nothing from an earlier evaluation remains; the later calls then
  // run over the graph built here in this fixed sequence.
  grafo_.limpa();
  grafo_.constroi(referencia, consulta, lista);
  grafo_.contaVizinhosLivres();
  grafo_.resolveConflitos();
  grafo_.percorreLargura();
  grafo_.uneComponentes(referencia.minutiae.get(), referencia.minutiaCount,
                        consulta.minutiae.get(), consulta.minutiaCount);
  int32_t minucias = 0;
  int32_t segmentos = 0;
  grafo_.contaCorrespondencias(&minucias, &segmentos);
  // log.grafo points at the matcher's one graph, so it describes only the latest evaluation;
  // identificaImpressao tests it for null to see whether a pass reached this point.
  log.grafo = &grafo_;
  log.minuciasCasadas = minucias;
  log.segmentosCasados = segmentos;
  // The smaller minutia count is the denominator of the share; pontuacao skips the share when it
  // is 0.
  const int32_t menor = std::min(referencia.minutiaCount, consulta.minutiaCount);
  log.pontuacao = pontuacao(segmentos, minucias, menor, parametros_);
  return log.pontuacao;
}

int32_t RdIdentificadorV1::cadeiaPico(const RdTemplate& referencia, const RdTemplate& consulta,
                                      HistogramaRotacao& histograma, int32_t pico) {
  // Works on the shared work list and identification log, so the caller must fill listaTrabalho_
  // and clear the log before each call.
  ListaParesSegmentos& lista = listaTrabalho_;
  RdIdentificaLog& log = logIdentificacao_;
  // This filter runs before the peak search so that the rotations of the pairs it removes are
  // already withdrawn from histograma when its peak is read.
  log.filtradosConexao1 = filtraConexoesRotacao(lista, referencia, consulta, histograma);

  int32_t rotacao = 0;
  int32_t bruta = 0;
  // -1 is below any non-negative height threshold, so a height that procuraPico leaves unset
  // rejects the peak.
  int32_t suavizada = -1;
  histograma.procuraPico(&rotacao, &bruta, &suavizada, pico);
  // An early 0 leaves log.grafo as the caller cleared it, null, and leaves the alignment fields
  // unset for this pass.
  if (suavizada <= parametros_.alturaPicoRotacao) return 0;

  log.filtradosRot = filtraRotacao(lista, rotacao);
  // Translations are computed under the peak rotation and voted into grade_, and the next filter
  // withdraws the votes of the pairs it removes before grade_'s peak is read.
  log.filtradosHistTrans = calculaTranslacoes(lista, referencia, consulta, rotacao);
  log.filtradosConexao2 = filtraConexoesTranslacao(lista, referencia, consulta);

  int32_t px = 0;
  int32_t py = 0;
  int32_t ponderada = -1;
  grade_.procuraPico(&px, &py, &bruta, &ponderada);
  if (ponderada <= parametros_.alturaPicoTranslacao) return 0;

  int32_t resultado = 0;
  // The pair minimum is tested before and after the last two filters, because both can remove
  // pairs.
  if (lista.quantidade() >= parametros_.paresMinimos) {
    log.filtradosTrans = filtraDistanciaTranslacao(lista, px, py);
    log.filtradosConexao3 = filtraConexoes(lista, referencia, consulta);
    if (lista.quantidade() >= parametros_.paresMinimos) {
      resultado = avaliaPares(referencia, consulta, lista, log);
    }
  }
  // The alignment is recorded even when the list fell below paresMinimos and the result is 0.
  log.rotacao = rotacao;
  log.translacaoX = px;
  log.translacaoY = py;
  log.tamanhoFinal = lista.quantidade();
  return resultado;
}

int32_t RdIdentificadorV1::identificaImpressao(const RdTemplate& referencia,
                                               const RdTemplate& consulta) {
  // This road writes its best pass into the verification log.
  RdVerificaLog& melhor = logVerificacao_;
  // Reset before the empty test, so an empty template returns 0 with zeroed fields and
  // paresDoMelhorPasso() false.
  melhor.rotacao = melhor.translacaoX = melhor.translacaoY = 0;
  melhor.minuciasCasadas = melhor.segmentosCasados = melhor.pontuacao = 0;
  paresDoMelhorPasso_ = false;
  if (templateVazio(referencia, "identificaImpressao") ||
      templateVazio(consulta, "identificaImpressao")) {
    return 0;
  }
  HistogramaRotacao votos;  // the peaks of a pass withdraw votes from a copy
  listaCandidatos_.esvazia();
  logIdentificacao_.limpa();
  geraCandidatos(referencia, consulta);

  // Starting at -1 lets a first pass scoring 0 still be kept with its alignment; cadeiaPico
  // returns 0 or a clamped score, so the result returned is never below 0.
  int32_t resultado = -1;
  int32_t rotacao = 0, tx = 0, ty = 0;
  for (int32_t passo = 0; passo < kPassosVerificacao; ++passo) {
    // Each pass starts again from the same candidates and a fresh copy of the histogram, with
    // passo as the peak index.
    listaCandidatos_.copiaPara(listaTrabalho_);
    histograma_.copia(votos);
    logIdentificacao_.limpa();
    logIdentificacao_.tamanhoInicial = listaTrabalho_.quantidade();
    const int32_t pontos = cadeiaPico(referencia, consulta, votos, passo);
    // Only a strictly higher score replaces the best, so on equal scores the earlier pass is kept.
    if (pontos <= resultado) continue;
    // The best pass so far: its pairs, counts and alignment are kept. A
    // pass that stopped before the graph has no pairs of its own, so the
    // graph (still holding an earlier evaluation) is not exported then.
    resultado = pontos;
    paresDoMelhorPasso_ = logIdentificacao_.grafo != nullptr;
    if (paresDoMelhorPasso_) grafo_.exportaPares(*pares_, referencia, consulta);
    melhor.minuciasCasadas = logIdentificacao_.minuciasCasadas;
    melhor.segmentosCasados = logIdentificacao_.segmentosCasados;
    melhor.pontuacao = pontos;
    rotacao = melhor.rotacao = logIdentificacao_.rotacao;
    tx = melhor.translacaoX = logIdentificacao_.translacaoX;
    ty = melhor.translacaoY = logIdentificacao_.translacaoY;
  }
  logIdentificacao_.rotacao = rotacao;
  logIdentificacao_.translacaoX = tx;
  logIdentificacao_.translacaoY = ty;
  logIdentificacao_.pontuacao = resultado;
  return resultado;
}

int32_t RdIdentificadorV1::identificaImpressaoPreparada(const RdTemplate& referencia,
                                                        const RdTemplate& consulta) {
  // Clearing happens before the empty test, so an empty template leaves an empty candidate list
  // and a cleared log.
  listaCandidatos_.esvazia();
  logIdentificacao_.limpa();
  if (templateVazio(referencia, "identificaImpressaoPreparada") ||
      templateVazio(consulta, "identificaImpressaoPreparada")) {
    return 0;
  }
  geraCandidatos(referencia, consulta);
  listaCandidatos_.copiaPara(listaTrabalho_);
  logIdentificacao_.tamanhoInicial = listaTrabalho_.quantidade();
  // histograma_ itself is passed, not a copy, so votes withdrawn by the first connection filter
  // stay withdrawn until the next geraCandidatos.
  return cadeiaPico(referencia, consulta, histograma_, 0);
}

int32_t RdIdentificadorV1::percorreJanelas(const RdTemplate& referencia,
                                           const RdTemplate& consulta, bool latente) {
  // Both logs are used through their common base so that one loop serves both roads.
  RdResultadosLog& log = latente ? static_cast<RdResultadosLog&>(logLatente_)
                                 : static_cast<RdResultadosLog&>(logVerificacao_);
  log.limpa();
  const char* operacao = latente ? "identificaImpressaoLatente" : "verificaImpressao";
  if (templateVazio(referencia, operacao) || templateVazio(consulta, operacao)) return 0;
  listaCandidatos_.esvazia();
  // The size is read after emptying, so tamanhoInicial records 0.
  log.tamanhoInicial = listaCandidatos_.quantidade();
  filtraConexoes(listaCandidatos_, referencia, consulta);
  listaCandidatos_.preparaJanelas();

  bool achou = false;
  int32_t melhor = 0;
  int32_t rotacao = 0;
  // Each window fills listaJanela_ and its rotation; the loop goes on while proximaJanela returns
  // 1.
  while (listaCandidatos_.proximaJanela(&rotacao, listaJanela_) == 1) {
    // A window with fewer pairs than the rotation peak height is skipped before any translation
    // work.
    if (listaJanela_.quantidade() < parametros_.alturaPicoRotacao) continue;
    calculaTranslacoes(listaJanela_, referencia, consulta, rotacao);
    filtraConexoesTranslacao(listaJanela_, referencia, consulta);
    int32_t px = 0, py = 0, bruta = 0, ponderada = -1;
    grade_.procuraPico(&px, &py, &bruta, &ponderada);
    if (ponderada <= parametros_.alturaPicoTranslacao) continue;
    if (listaJanela_.quantidade() < parametros_.paresMinimos) continue;
    filtraDistanciaTranslacao(listaJanela_, px, py);
    filtraConexoes(listaJanela_, referencia, consulta);
    int32_t valor = 0;
    // The latent value is the bare weighted sum, with no clamp and no minutia share; the score
    // that avaliaPares returns is not used here.
    if (latente) {
      avaliaPares(referencia, consulta, listaJanela_, logLatente_);
      valor = logLatente_.segmentosCasados * parametros_.pesoSegmentos +
              logLatente_.minuciasCasadas * parametros_.pesoMinucias;
    } else {
      valor = avaliaPares(referencia, consulta, listaJanela_, logIdentificacao_);
    }
    // The first evaluated window is always taken; later ones only when strictly higher.
    if (achou && valor <= melhor) continue;
    achou = true;
    melhor = valor;
    log.rotacao = rotacao;
    log.translacaoX = px;
    log.translacaoY = py;
    // Only verification exports pares and copies the counts; the latent road already holds its
    // counts in logLatente_ from avaliaPares.
    if (!latente) {
      grafo_.exportaPares(*pares_, referencia, consulta);
      logVerificacao_.minuciasCasadas = logIdentificacao_.minuciasCasadas;
      logVerificacao_.pontuacao = valor;
    }
  }
  return melhor;
}

int32_t RdIdentificadorV1::verificaImpressao(const RdTemplate& referencia,
                                             const RdTemplate& consulta) {
  return percorreJanelas(referencia, consulta, false);
}

int32_t RdIdentificadorV1::identificaImpressaoLatente(const RdTemplate& referencia,
                                                      const RdTemplate& consulta) {
  return percorreJanelas(referencia, consulta, true);
}

}  // namespace ridgel
