// RdGrafoCK: the graph of consistent minutia correspondences built from a
// filtered list of segment pairs, and the matched counts it yields.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "features/template/template_records.h"

namespace ridgel {

class ListaParesSegmentos;
class RdMaquinaVirtualBase;
class RdTemplate;
struct ParesCorrespondentes;

struct CapacidadesGrafo {
  int32_t nos = 4000;
  int32_t arestas = 20000;           // edge entries (two per segment pair)
  int16_t distanciaUniao2 = 10000;   // components join below this squared distance
};

// A correspondence between a reference minutia and a query minutia.
struct NoGrafo {
  int16_t componente;       // -1 until labelled
  int16_t grau;             // edge entries of the node
  int16_t vizinhosLivres;   // entries leading to a node without rivals
  int16_t minuciaA;         // reference minutia
  int16_t minuciaB;         // query minutia
  int16_t outroComA;        // older holder of minuciaA; -1 first holder once rivalled; -2 none
  int16_t outroComB;        // the same for minuciaB
  int16_t primeiraAresta;   // first edge entry, -1 when none
  int16_t proximoOrdenado;  // next node of the sorted lookup list, -1 at the end
  uint8_t estado;           // 0 unvisited, 1 queued, 2 visited
  uint8_t excluido;         // 1 when the node lost a conflict
};
static_assert(sizeof(NoGrafo) == 20, "node record: nine int16 and two bytes");

struct ArestaGrafo {
  int16_t alvo;
  int16_t proxima;  // next entry of the same node, -1 at the end
};
static_assert(sizeof(ArestaGrafo) == 4, "edge entry: two int16");

struct ComponenteGrafo {
  double referenciaX, referenciaY, consultaX, consultaY;  // sums, then centroids
  int16_t numero;
  int16_t nos;
  int16_t arestas;  // edge entries (twice the edges)
  uint8_t marcado;  // part of the match
};

inline constexpr int32_t kComponentesMaximos = 450;

// Arrays come from the services arena once, at construction; a match
// allocates nothing. Not thread-safe; owned by one matcher. Not copyable.
class RdGrafoCK {
 public:
  // limites may be null (the default limits). Throws std::bad_alloc when
  // the arena cannot supply the arrays, or when a capacity is not positive
  // or does not fit the int16 indices.
  RdGrafoCK(const CapacidadesGrafo& capacidades, RdMaquinaVirtualBase* servicos,
            const TemplateLimits* limites);
  ~RdGrafoCK();
  RdGrafoCK(const RdGrafoCK&) = delete;
  RdGrafoCK& operator=(const RdGrafoCK&) = delete;

  void limpa();
  // Inserts the two end correspondences of every pair and one edge between
  // them. Pairs that would exceed the node or edge capacity, or that name a
  // segment or minutia outside the templates or tables, are left out.
  void constroi(const RdTemplate& referencia, const RdTemplate& consulta,
                const ListaParesSegmentos& lista);
  // 1 when added; 0 when a capacity or a minutia index does not allow it
  // (the graph is unchanged then).
  int32_t insereParSegmentos(int32_t a0, int32_t b0, int32_t a1, int32_t b1);
  void contaVizinhosLivres();
  // Resolves every minutia used by several nodes in favour of the better
  // connected one; returns the number of conflicts decided.
  int32_t resolveConflitos();
  // Labels the components; the largest (first on ties) is marked. Returns
  // the number of components (at most 450; nodes beyond stay unlabelled).
  int32_t percorreLargura();
  // Marks the smaller components whose alignment agrees with the largest.
  void uneComponentes(const Minutia* minuciasReferencia, int32_t quantidadeReferencia,
                      const Minutia* minuciasConsulta, int32_t quantidadeConsulta);
  void contaCorrespondencias(int32_t* minuciasCasadas, int32_t* segmentosCasados) const;
  // Writes the correspondences of the marked components in creation order,
  // and for their edges the joining segment of each template, up to 4096 of
  // each. Returns the number of correspondences written.
  int32_t exportaPares(ParesCorrespondentes& pares, const RdTemplate& referencia,
                       const RdTemplate& consulta) const;

  // 1 with the node index when (a, b) exists; else 0 with the list node
  // after which it would go (-1 for the head).
  int32_t procuraNo(int32_t a, int32_t b, int32_t* indice) const;
  // Breadth-first search from one node; returns the component's size.
  int32_t percorreComponente(int32_t inicio, int16_t rotulo, int32_t* entradas);

  int32_t quantidadeNos() const { return quantidadeNos_; }
  int32_t quantidadeArestas() const { return quantidadeArestas_; }
  int32_t quantidadeComponentes() const { return quantidadeComponentes_; }
  int32_t maiorComponente() const { return maior_; }
  const NoGrafo& no(int32_t i) const { return nos_[i]; }
  const ComponenteGrafo& componente(int32_t i) const { return componentes_[i]; }

 private:
  int32_t novoNo(int32_t a, int32_t b, int32_t anterior);
  void anexaAresta(int32_t de, int32_t para);
  // The node loses against its rival: fewer free neighbours, or as many and
  // a degree not above the rival's.
  bool perde(int32_t no, int32_t rival) const;
  // Resolves a node against the surviving older holders of one minutia.
  int32_t resolveCadeia(int32_t no, bool porReferencia);
  // The translation mapping a query point onto a reference point rotated by
  // alfa about the centre of the limits.
  void transformaPonto(double x1, double y1, double x2, double y2, int32_t alfa, int32_t* tx,
                       int32_t* ty) const;

  int32_t capacidadeNos_;
  int32_t capacidadeArestas_;
  int16_t distanciaUniao2_;
  NoGrafo* nos_ = nullptr;
  ArestaGrafo* arestas_ = nullptr;
  int32_t quantidadeNos_ = 0;
  int32_t quantidadeArestas_ = 0;
  int32_t cabeca_ = -1;
  RdMaquinaVirtualBase* servicos_;
  int16_t* ultimoNoReferencia_ = nullptr;  // newest node per reference minutia
  int16_t* ultimoNoConsulta_ = nullptr;    // newest node per query minutia
  int32_t* fila_ = nullptr;
  std::unique_ptr<ComponenteGrafo[]> componentes_;
  int32_t quantidadeComponentes_ = 0;
  int32_t maior_ = -1;
  TemplateLimits limites_;
  // Node of each (reference, query) minutia pair, -1 when none: an existing
  // correspondence is found without walking the sorted list, which is then
  // walked only to place a new node.
  std::vector<int16_t> nosPorPar_;  // maxMinutiae x maxMinutiae
};

}  // namespace ridgel
