// Candidate segment pairs of the segment matcher, with their sort orders and
// the rotation windows over them.
#pragma once

#include <cstdint>
#include <memory>

namespace ridgel {

// One (reference segment, query segment) candidate.
struct ParSegmentos {
  int16_t segmentoA = 0;  // reference template's segment
  int16_t segmentoB = 0;  // query template's segment
  uint8_t invertido = 0;  // 1: the query's first minutia matches the reference's second
  int16_t rotacao = 0;    // degrees, -180..180
  int16_t tx = 0;         // translation, pixels; 0 until computed
  int16_t ty = 0;
};

enum CriterioOrdenacao : int32_t {
  kOrdenaPorSegmentos = 0,  // segmentoA, then segmentoB
  kOrdenaPorConsulta = 1,   // segmentoB
  kOrdenaPorRotacao = 2,    // rotacao
};

inline constexpr int32_t kLarguraJanelaPadrao = 8;

// A list of fixed capacity; allocation happens at construction (and for the
// window tables on their first use). Not thread-safe. Not copyable.
class ListaParesSegmentos {
 public:
  // Throws std::bad_alloc when the pairs cannot be allocated.
  explicit ListaParesSegmentos(int32_t capacidade);
  ListaParesSegmentos(const ListaParesSegmentos&) = delete;
  ListaParesSegmentos& operator=(const ListaParesSegmentos&) = delete;

  // False when full or when the last pair has the same two segments.
  bool adiciona(int16_t segmentoA, int16_t segmentoB, uint8_t invertido, int16_t rotacao);
  int32_t adicionaCompleto(int16_t segmentoA, int16_t segmentoB, uint8_t invertido,
                           int16_t rotacao, int16_t tx, int16_t ty);
  // Removes the first pair with these segments, moving the last pair in.
  int32_t removePar(int16_t segmentoA, int16_t segmentoB);
  // Removes pair i keeping the order of the others.
  int32_t removeIndice(int32_t i);
  // Removes pair i by moving the last pair into its place.
  void removeTrocandoPeloUltimo(int32_t i);
  // Sorts ascending by the criterion; ties are ordered by the remaining
  // fields, so the order never depends on the sort algorithm.
  void ordena(int32_t criterio);
  bool cheia() const { return quantidade_ == capacidade_; }
  void esvazia() { quantidade_ = 0; }
  // Copies the pairs (as many as the destination holds) and the count.
  void copiaPara(ListaParesSegmentos& destino) const;
  // Copies pairs [inicio, fim) into the destination, or [inicio, count) then
  // [0, fim) when fim < inicio.
  void copiaJanela(int32_t inicio, int32_t fim, ListaParesSegmentos& destino) const;

  void defineJanelas(int32_t paresMinimos, int32_t largura, int32_t tolerancia);
  void preparaJanelas();
  // 1 with the window's rotation and its pairs in the destination; 0 when no
  // further window holds enough pairs.
  int32_t proximaJanela(int32_t* rotacao, ListaParesSegmentos& destino);

  int32_t quantidade() const { return quantidade_; }
  int32_t capacidade() const { return capacidade_; }
  ParSegmentos& operator[](int32_t i) { return itens_[i]; }
  const ParSegmentos& operator[](int32_t i) const { return itens_[i]; }

 private:
  std::unique_ptr<ParSegmentos[]> itens_;
  int32_t quantidade_ = 0;
  int32_t paresMinimosJanela_ = 0;
  int32_t larguraJanela_ = kLarguraJanelaPadrao;
  int32_t toleranciaJanela_ = 0;
  int32_t capacidade_ = 0;
  int32_t posicaoJanela_ = 0;
  std::unique_ptr<int32_t[]> inicioJanela_;        // 360
  std::unique_ptr<int32_t[]> fimJanela_;           // 360
  std::unique_ptr<int32_t[]> primeiroPorRotacao_;  // 380, then the window counts
};

}  // namespace ridgel
