// ComparadorCurvas: the second stage's ridge comparison. From the curves on
// which a matched minutia pair lies it walks both templates' ridges side by
// side, hops to neighbouring ridges (as the grid linked them), links the
// corresponding points of the two templates and counts how well the two
// ridge patterns agree.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "features/template/template_curve.h"

namespace ridgel {

class RdTemplate;

// The counters of one processed pair (13 int32 and a float64).
struct RegistroCandidato {
  int32_t pontosLigados = 0;     // points of both templates linked to the other
  int32_t pontosTotais = 0;      // points of all curves of both templates
  int32_t curvasLigadas = 0;     // curves with at least one linked point
  int32_t curvasTotais = 0;      // curves of both templates
  int32_t divisoesEmDuas = 0;    // partners found split into 2 pieces
  int32_t divisoesEmTres = 0;    // ... into 3 pieces
  int32_t divisoesOutras = 0;    // ... into any other number but 1
  int32_t inversoesSentido = 0;  // seeds whose neighbour sides were swapped
  int32_t sementesOpostas = 0;   // seeds whose curves run opposite ways
  int32_t distanciasConcordantes = 0;  // neighbour distances within 1.5 px
  int32_t distanciasDiscordantes = 0;
  int32_t derivaPequena = 0;     // drift checks within sqrt(10) px
  int32_t derivaGrande = 0;
  double reservado = 0;
};

struct ResultadoSegundoEstagio {
  static constexpr int kRegistros = 4;
  int32_t numeroRegistros = 0;
  int32_t reservado = 0;
  RegistroCandidato registros[kRegistros];
  double melhorPontuacao = 0;
};

// A place to start walking: a point of a curve of A and one of B (ids are
// the curves' 1-based ids); all -1 when free.
struct Semente {
  int32_t curvaA = -1;
  int32_t pontoA = -1;
  int32_t curvaB = -1;
  int32_t pontoB = -1;
};

struct IntervaloVisitado {
  int32_t curva;
  int32_t primeiro;
  int32_t ultimo;
};

// Not thread-safe; made for one second-stage run. The curve arrays belong
// to the templates (A the reference, B the query); the comparator writes
// their points' cross-template links and may swap the neighbour sides of
// A's curves during the run. It swaps them back when it is destroyed, so
// that a reference painted once (a prepared identification) enters every
// run alike and no candidate's result depends on the ones before it.
class ComparadorCurvas {
 public:
  static constexpr int kSementesMaximas = 10000;
  static constexpr int kIntervalosMaximos = 1000;

  ComparadorCurvas(const RdTemplate& a, const RdTemplate& b, TemplateCurve* curvasA,
                   TemplateCurve* curvasB);
  ~ComparadorCurvas();
  ComparadorCurvas(const ComparadorCurvas&) = delete;
  ComparadorCurvas& operator=(const ComparadorCurvas&) = delete;

  // Processes up to four of the n pairs (minutia indices in A and in B),
  // one record each, into `saida`.
  void compara(ResultadoSegundoEstagio& saida, const int32_t* paresA, const int32_t* paresB,
               int32_t n);

  // Direction in degrees 0..360 of the vector p -> q with y pointing up.
  static double direcaoEntrePontos(const CurvePoint& p, const CurvePoint& q);
  // The bonus a record earns: (agreeing - disagreeing) / 40, truncated,
  // less 2, 5 and 8 per split into two, three and more pieces.
  static int32_t bonus(const RegistroCandidato& r);

  // 1 when the curves run opposite ways at points i and j, 0 when the same
  // way, 2 when either curve is too short or an index is outside it.
  static int sentidoOposto(const TemplateCurve& ca, int i, const TemplateCurve& cb, int j);
  // 1 when the first linkA neighbour found from i on CA lies on the same
  // side as the one from j on CB, 0 when opposite, 2 when either has none.
  int mesmaOrientacao(const TemplateCurve& ca, int i, const TemplateCurve& cb, int j) const;
  // The pieces the curves `ids` (of the template whose curves are given)
  // form once fragments whose ends meet are joined.
  static int contaFragmentos(const TemplateCurve* curvas, int32_t numero, const std::set<int>& ids);
  // Whether end e (0 first, 1 last point) of u and end f of v continue each
  // other across their gap.
  static bool pontasCompativeis(const TemplateCurve* u, int e, const TemplateCurve* v, int f);

  // Seeds and intervals refused at their capacity since construction.
  int64_t sementesRecusadas() const { return sementesRecusadas_; }
  int64_t intervalosRecusados() const { return intervalosRecusados_; }
  const std::vector<IntervaloVisitado>& intervalosA() const { return intervalosA_; }
  const std::vector<IntervaloVisitado>& intervalosB() const { return intervalosB_; }

  // Adds [primeiro, ultimo] of `curva` to a list: widens its entry, or
  // appends one while the list has room.
  void acrescentaIntervalo(std::vector<IntervaloVisitado>& lista, int32_t curva, int32_t primeiro,
                           int32_t ultimo);

 private:
  struct Lado {
    const TemplateCurve* curvas;
    int32_t numero;
  };
  struct FimPercurso {
    int32_t pontoA;
    int32_t pontoB;
  };
  // Seed tracking along one side of a walk.
  struct Acompanhamento {
    int32_t curvaA = -1;
    int32_t curvaB = -1;
    int32_t passos = 0;
  };

  TemplateCurve* curva(bool deA, int32_t id) const;
  bool processaPar();
  bool proximaSemente(Semente& s);
  void expandeSemente(const Semente& s);
  FimPercurso percorreCurvas(const Semente& s, int oposto, bool adiante);
  // One side of one walk step; true when the walk must stop after it.
  bool comparaVizinhos(const CurvePoint& pa, const CurvePoint& pb, bool ladoB,
                       Acompanhamento& acompanhamento);
  // Queues s; false (counted) when the queue is full.
  bool enfileira(const Semente& s);
  // Whether a seed on the same two curves within a few points of s waits in
  // the queue.
  bool sementeNaFila(const Semente& s) const;
  void calculaEstatisticas();
  void estatisticasDoLado(bool deA, int32_t& somaLigados);
  bool fragmentosConsistentes(const TemplateCurve& p, bool deA) const;
  static bool dentroDe(const std::vector<IntervaloVisitado>& lista, int32_t curva, int32_t ponto);

  const RdTemplate& a_;
  const RdTemplate& b_;
  TemplateCurve* curvasA_;
  TemplateCurve* curvasB_;
  int32_t numeroA_;
  int32_t numeroB_;
  // 1 for each curve of A whose sides are swapped against how they came.
  std::vector<uint8_t> reversedA_;
  ResultadoSegundoEstagio resultado_;
  const int32_t* paresA_ = nullptr;
  const int32_t* paresB_ = nullptr;
  int32_t numeroPares_ = 0;
  int32_t proximoPar_ = 0;
  std::vector<Semente> fila_;  // kSementesMaximas records
  int32_t sementes_ = 0;
  int32_t cursor_ = 0;
  std::vector<IntervaloVisitado> intervalosA_;
  std::vector<IntervaloVisitado> intervalosB_;
  RegistroCandidato contadores_;
  int32_t ligadosA_ = 0;
  int32_t ligadosB_ = 0;
  int64_t sementesRecusadas_ = 0;
  int64_t intervalosRecusados_ = 0;
};

}  // namespace ridgel
