// Segment matcher filters: the connection filter and its vote-withdrawing
// variants, the rotation filter, the translations of a rotation peak and the
// distance filter. Removal moves the last pair into the freed place, which
// is examined next.
#include <algorithm>
#include <cstdlib>

#include "features/template/rd_template.h"
#include "matching/segment/rd_identificador_v1.h"
#include "matching/services/rd_maquina_virtual_base.h"

namespace ridgel {

namespace {

// Brings any integer angle into 0..359, negatives included: -30 % 360 is -30, plus 360 gives 330,
// and % 360 leaves 330.
int32_t grau360(int32_t angulo) { return ((angulo % 360) + 360) % 360; }

// Floor of v / 256.
int32_t divide256(int32_t v) { return v >= 0 ? v / 256 : -((255 - v) / 256); }

}  // namespace

// Shared body of the three connection filters. It counts how many listed pairs touch each minutia
// on each side, then withdraws the counts of pairs with no connection. A final pass recomputes
// each pair's connection against the reduced counts, drops those still at zero and hands each
// dropped pair to retirada.
template <typename Retirada>
int32_t RdIdentificadorV1::filtraConexoesCom(ListaParesSegmentos& lista,
                                             const RdTemplate& referencia,
                                             const RdTemplate& consulta, Retirada retirada) {
  uint16_t* const contaA = contagemA_;
  uint16_t* const contaB = contagemB_;
  uint16_t* const conexao = conexao_;
  // The counts start at zero on each call. conexao is keyed by the query segment, so when several
  // pairs share one query segment, the last one listed sets its entry.
  std::fill_n(contaA, limites_.maxMinutiae, uint16_t{0});
  std::fill_n(contaB, limites_.maxMinutiae, uint16_t{0});
  std::fill_n(conexao, limites_.maxSegments, uint16_t{0});
  const Segment* const segA = referencia.segments.get();
  const Segment* const segB = consulta.segments.get();
  const int32_t n = lista.quantidade();
  // The pairs come from geraCandidatos or from a filtered copy of its list:
  // their segments and end minutiae lie inside both templates and the
  // matcher's capacities.
  for (int32_t i = 0; i < n; ++i) {
    const ParSegmentos& p = lista[i];
    ++contaA[segA[p.segmentoA].a];
    ++contaA[segA[p.segmentoA].b];
    ++contaB[segB[p.segmentoB].a];
    ++contaB[segB[p.segmentoB].b];
  }
  // Connection of a pair: the pairs beyond itself that share both minutiae
  // of an end, summed over the two ends.
  auto valor = [&](const ParSegmentos& p) {
    const Segment& a = segA[p.segmentoA];
    const Segment& b = segB[p.segmentoB];
    const int32_t b0 = p.invertido ? b.b : b.a;
    const int32_t b1 = p.invertido ? b.a : b.b;
    // Each pair adds one to all four of its end minutiae, so both minima are at least 1 from the
    // pair alone, and the -2 removes that. Example: an end with counts 3 and 2 gives 2, and an end
    // with counts 1 and 1 gives 1, so the connection is 2 + 1 - 2 = 1.
    return static_cast<uint16_t>(std::min(contaA[a.a], contaB[b0]) +
                                 std::min(contaA[a.b], contaB[b1]) - 2);
  };
  for (int32_t i = 0; i < n; ++i) conexao[lista[i].segmentoB] = valor(lista[i]);
  // Pairs with zero connection give back their counts before the final pass, so they no longer
  // raise their neighbours' values. A pair supported only by such pairs can then fall to zero too.
  for (int32_t i = 0; i < n; ++i) {
    const ParSegmentos& p = lista[i];
    if (conexao[p.segmentoB] != 0) continue;
    --contaA[segA[p.segmentoA].a];
    --contaA[segA[p.segmentoA].b];
    --contaB[segB[p.segmentoB].a];
    --contaB[segB[p.segmentoB].b];
  }
  int32_t removidos = 0;
  int32_t i = 0;
  while (i < lista.quantidade()) {
    // The pair is copied, not referenced, because removeTrocandoPeloUltimo overwrites slot i
    // before retirada reads the pair.
    const ParSegmentos p = lista[i];
    const uint16_t v = valor(p);
    conexao[p.segmentoB] = v;
    if (v == 0) {
      lista.removeTrocandoPeloUltimo(i);
      retirada(p);
      ++removidos;
    } else {
      ++i;
    }
  }
  return removidos;
}

int32_t RdIdentificadorV1::filtraConexoes(ListaParesSegmentos& lista,
                                          const RdTemplate& referencia,
                                          const RdTemplate& consulta) {
  // This variant has no vote to withdraw for a dropped pair.
  return filtraConexoesCom(lista, referencia, consulta, [](const ParSegmentos&) {});
}

int32_t RdIdentificadorV1::filtraConexoesRotacao(ListaParesSegmentos& lista,
                                                 const RdTemplate& referencia,
                                                 const RdTemplate& consulta,
                                                 HistogramaRotacao& histograma) {
  // Each dropped pair loses its rotation vote, so the histogram keeps only the votes of surviving
  // pairs.
  return filtraConexoesCom(lista, referencia, consulta,
                           [&](const ParSegmentos& p) { histograma.retira(p.rotacao); });
}

int32_t RdIdentificadorV1::filtraConexoesTranslacao(ListaParesSegmentos& lista,
                                                    const RdTemplate& referencia,
                                                    const RdTemplate& consulta) {
  // Withdraws the grid vote at the tx, ty stored by calculaTranslacoes, which must therefore have
  // run on this list first.
  return filtraConexoesCom(lista, referencia, consulta,
                           [&](const ParSegmentos& p) { grade_.retira(p.tx, p.ty); });
}

int32_t RdIdentificadorV1::filtraRotacao(ListaParesSegmentos& lista, int32_t rotacao) {
  // The peak and each pair's rotation are both brought into 0..359 before diferencaAngulo compares
  // them. A pair exactly at the tolerance is kept.
  const int32_t pico = grau360(rotacao);
  const int32_t tolerancia = parametros_.toleranciaPicoRotacao;
  int32_t removidos = 0;
  int32_t i = 0;
  while (i < lista.quantidade()) {
    if (std::abs(diferencaAngulo(grau360(lista[i].rotacao), pico)) > tolerancia) {
      lista.removeTrocandoPeloUltimo(i);
      ++removidos;
    } else {
      ++i;
    }
  }
  return removidos;
}

int32_t RdIdentificadorV1::calculaTranslacoes(ListaParesSegmentos& lista,
                                              const RdTemplate& referencia,
                                              const RdTemplate& consulta, int32_t rotacao) {
  // Clearing the grid first means it holds votes only from this rotation's pairs.
  grade_.limpa();
  const auto graus = static_cast<int16_t>(grau360(rotacao));
  // Cosine and sine are scaled by 256 and truncated. At rotation 0, kc = 256 and ks = 0, so giraX
  // gives divide256(256 * (x - cx)) + cx = x.
  const auto kc = static_cast<int32_t>(servicos_->cosseno(graus) * 256.0);
  const auto ks = static_cast<int32_t>(servicos_->seno(graus) * 256.0);
  const int32_t cx = limites_.maxX / 2;
  const int32_t cy = limites_.maxY / 2;
  const int64_t limite2 = parametros_.translacaoMaxima2;
  const Minutia* const ma = referencia.minutiae.get();
  const Minutia* const mb = consulta.minutiae.get();
  const Segment* const segA = referencia.segments.get();
  const Segment* const segB = consulta.segments.get();
  // A query point turned about the centre by the rotation, 8-bit fixed point.
  auto giraX = [&](const Minutia& m) {
    // divide256 takes the floor instead of truncating, so a product of -1 becomes -1 rather than
    // 0.
    return divide256(kc * (m.x - cx) + ks * (m.y - cy)) + cx;
  };
  auto giraY = [&](const Minutia& m) {
    return divide256(kc * (m.y - cy) - ks * (m.x - cx)) + cy;
  };
  int32_t removidos = 0;
  int32_t i = 0;
  while (i < lista.quantidade()) {
    ParSegmentos& p = lista[i];
    const Segment& a = segA[p.segmentoA];
    const Segment& b = segB[p.segmentoB];
    const Minutia& a0 = ma[a.a];
    const Minutia& a1 = ma[a.b];
    const Minutia& b0 = mb[b.a];
    const Minutia& b1 = mb[b.b];
    // The midpoints' offset: the end order does not matter.
    const int32_t tx = ((a0.x - giraX(b0)) + (a1.x - giraX(b1))) / 2;
    // As with tx, halving truncates toward zero, so an offset sum of -3 gives -1.
    const int32_t ty = ((a0.y - giraY(b0)) + (a1.y - giraY(b1))) / 2;
    // Tested before narrowing, so a far-off template cannot wrap into range.
    const int64_t d2 = static_cast<int64_t>(tx) * tx + static_cast<int64_t>(ty) * ty;
    // The test is strict: a translation whose squared length equals translacaoMaxima2 is dropped.
    if (d2 < limite2 && tx >= INT16_MIN && tx <= INT16_MAX && ty >= INT16_MIN &&
        ty <= INT16_MAX) {
      // The translation is stored in the pair for filtraDistanciaTranslacao and for the grid
      // withdrawal in filtraConexoesTranslacao.
      p.tx = static_cast<int16_t>(tx);
      p.ty = static_cast<int16_t>(ty);
      grade_.vota(tx, ty);
      // Only a kept pair advances i, because removal moves the last pair into slot i.
      ++i;
    } else {
      lista.removeTrocandoPeloUltimo(i);
      ++removidos;
    }
  }
  return removidos;
}

int32_t RdIdentificadorV1::filtraDistanciaTranslacao(ListaParesSegmentos& lista, int32_t px,
                                                     int32_t py) {
  const int64_t limite2 = parametros_.distanciaPicoTranslacao2;
  int32_t removidos = 0;
  int32_t i = 0;
  while (i < lista.quantidade()) {
    // The values are widened so squaring cannot overflow. A pair exactly at the limit is kept:
    // with limite2 = 100, an offset of (6, 8) gives 36 + 64 = 100, which is not above it.
    const int64_t dx = static_cast<int64_t>(lista[i].tx) - px;
    const int64_t dy = static_cast<int64_t>(lista[i].ty) - py;
    if (dx * dx + dy * dy > limite2) {
      lista.removeTrocandoPeloUltimo(i);
      ++removidos;
    } else {
      ++i;
    }
  }
  return removidos;
}

}  // namespace ridgel
