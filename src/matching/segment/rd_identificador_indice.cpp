// Segment matcher, first half: the reference index (length intervals,
// rotation, attribute and direction tables) and the candidate pairs.
#include <algorithm>
#include <cstring>

#include "features/template/rd_template.h"
#include "matching/segment/rd_identificador_v1.h"

namespace ridgel {

namespace {

// A segment angle as a table row 0..179 (an undirected line: 180 is 0).
int32_t linhaAngulo(int32_t angulo) { return ((angulo % 180) + 180) % 180; }

// An attribute as a table row: classes 0..62; 63 and anything above it
// (255, not computed) is unknown and accepted against any class.
int32_t linhaAtributo(int32_t atributo) {
  return std::clamp(atributo, 0, kAtributosIndexados - 1);
}

int32_t grau360(int32_t angulo) { return ((angulo % 360) + 360) % 360; }

// Directions of a segment's end minutiae relative to the segment: the first
// against its angle, the second against its angle turned by 180 degrees.
void direcoesRelativas(const RdTemplate& t, const Segment& s, int32_t angulo, int32_t* r0,
                       int32_t* r1) {
  *r0 = grau360(t.minutiae[s.a].angle - angulo);
  *r1 = grau360(t.minutiae[s.b].angle - angulo - 180);
}

// Eight consecutive 0/1 table bytes as one word.
uint64_t palavra(const uint8_t* p) {
  uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool extremosValidos(const RdTemplate& t, const Segment& s) {
  return s.a < t.minutiaCount && s.b < t.minutiaCount;
}

}  // namespace

int32_t RdIdentificadorV1::toleranciaComprimento(int32_t comprimento, bool larga, int32_t minimo,
                                                 int32_t maximo) {
  int32_t t = 0;
  if (larga) {
    // The integer form of 0.15 x L truncated: one less than 3L / 20 when L is
    // a multiple of 20, exactly like the floating product it replaces.
    t = (3 * comprimento - 1) / 20;
    minimo += 2;
    maximo += 10;
  } else {
    t = comprimento / 10;
  }
  if (t < minimo) {
    t = minimo;
  } else if (t > maximo) {
    t = maximo;
  }
  return t;
}

void RdIdentificadorV1::constroiArvore(const RdTemplate& referencia, bool toleranciaLarga) {
  const int32_t n = tamanhoArvore();
  const int32_t s = segmentosReferencia_;
  const Segment* segmentos = referencia.segments.get();
  for (int32_t l = 0; l < n; ++l) {
    const int32_t t = toleranciaComprimento(l, toleranciaLarga, parametros_.toleranciaComprimentoMin,
                                            parametros_.toleranciaComprimentoMax);
    const int32_t lo = std::max(l - t, 0);
    const int32_t hi = std::min(l + t, n);
    IntervaloComprimento& e = arvore_[l];
    // First segment at least lo long (the lengths ascend).
    int32_t inicio = 0;
    int32_t fim = s;
    while (inicio < fim) {
      const int32_t meio = inicio + (fim - inicio) / 2;
      if (segmentos[meio].length < lo) {
        inicio = meio + 1;
      } else {
        fim = meio;
      }
    }
    if (inicio >= s) {
      e = IntervaloComprimento{};
      continue;
    }
    // Last segment at most hi long.
    int32_t depois = inicio;
    fim = s;
    while (depois < fim) {
      const int32_t meio = depois + (fim - depois) / 2;
      if (segmentos[meio].length <= hi) {
        depois = meio + 1;
      } else {
        fim = meio;
      }
    }
    e = IntervaloComprimento{inicio, depois - 1};
  }
}

// The rotation of a (reference, query) segment pair follows from the two
// angles and the tolerance, so only the reference angles are kept (a few
// hundred bytes that stay in cache while the candidates are generated).
void RdIdentificadorV1::preencheRotacoes(const RdTemplate& referencia, int32_t tolerancia) {
  toleranciaRotacao_ = std::clamp(tolerancia, 0, 180);
  int16_t* angulos = angulosReferencia_.data();
  for (int32_t j = 0; j < segmentosReferencia_; ++j) {
    angulos[j] = static_cast<int16_t>(linhaAngulo(referencia.segments[j].angle));
  }
}

void RdIdentificadorV1::preencheAtributos(const RdTemplate& referencia) {
  const int32_t s = segmentosReferencia_;
  const int32_t desconhecido = kAtributosIndexados - 1;
  for (int32_t v = 0; v < kAtributosIndexados; ++v) {
    std::fill_n(atributoCompativel_.begin() + posicao(v, 0), s, v == desconhecido ? 1 : 0);
  }
  for (int32_t j = 0; j < s; ++j) {
    const int32_t b = linhaAtributo(referencia.segments[j].attribute);
    const int32_t de = b == desconhecido ? 0 : std::max(b - 3, 0);
    const int32_t ate = b == desconhecido ? desconhecido - 1 : std::min(b + 3, desconhecido - 1);
    for (int32_t v = de; v <= ate; ++v) atributoCompativel_[posicao(v, j)] = 1;
  }
}

void RdIdentificadorV1::preencheDirecoes(const RdTemplate& referencia) {
  const int32_t s = segmentosReferencia_;
  for (int32_t d = 0; d < 360; ++d) {
    std::fill_n(direcaoInicio_.begin() + posicao(d, 0), s, 0);
    std::fill_n(direcaoFim_.begin() + posicao(d, 0), s, 0);
  }
  const int32_t tolerancia = parametros_.toleranciaDirecao;
  if (tolerancia < 0) return;
  const int32_t largura = std::min(2 * tolerancia + 1, 360);
  for (int32_t j = 0; j < s; ++j) {
    const Segment& seg = referencia.segments[j];
    if (!extremosValidos(referencia, seg)) continue;
    int32_t r0 = 0, r1 = 0;
    direcoesRelativas(referencia, seg, linhaAngulo(seg.angle), &r0, &r1);
    for (int32_t k = 0; k < largura; ++k) {
      direcaoInicio_[posicao(grau360(r0 - tolerancia + k), j)] = 1;
      direcaoFim_[posicao(grau360(r1 - tolerancia + k), j)] = 1;
    }
  }
}

int32_t RdIdentificadorV1::preparaReferencia(const RdTemplate& referencia,
                                             int32_t toleranciaRotacao, bool toleranciaLarga) {
  const bool cabe = fitsCapacity(referencia);
  segmentosReferencia_ = cabe ? referencia.segmentCount : 0;
  constroiArvore(referencia, toleranciaLarga);
  preencheRotacoes(referencia, toleranciaRotacao);
  preencheAtributos(referencia);
  preencheDirecoes(referencia);
  return cabe ? 1 : 0;
}

void RdIdentificadorV1::geraCandidatos(const RdTemplate& referencia, const RdTemplate& consulta) {
  histograma_.limpa();
  if (!fitsCapacity(consulta)) return;
  // Only segments the index was built from are looked at.
  const int32_t s = std::min(segmentosReferencia_, referencia.segmentCount);
  const int32_t n = tamanhoArvore();
  for (int32_t q = 0; q < consulta.segmentCount; ++q) {
    const Segment& seg = consulta.segments[q];
    if (seg.length < 0 || seg.length >= n || !extremosValidos(consulta, seg)) continue;
    const int32_t theta = linhaAngulo(seg.angle);
    const int32_t v = linhaAtributo(seg.attribute);
    int32_t r0 = 0, r1 = 0;
    direcoesRelativas(consulta, seg, theta, &r0, &r1);
    const IntervaloComprimento& e = arvore_[seg.length];
    const int32_t ultimo = std::min(e.ultimo, s - 1);
    const uint8_t* atributo = atributoCompativel_.data() + posicao(v, 0);
    const uint8_t* inicio0 = direcaoInicio_.data() + posicao(r0, 0);
    const uint8_t* inicio1 = direcaoInicio_.data() + posicao(r1, 0);
    const uint8_t* fim0 = direcaoFim_.data() + posicao(r0, 0);
    const uint8_t* fim1 = direcaoFim_.data() + posicao(r1, 0);
    const int16_t* angulos = angulosReferencia_.data();
    const int32_t tolerancia = toleranciaRotacao_;
    auto examina = [&](int32_t j) {
      if (!atributo[j]) return;
      if (inicio0[j] && fim1[j]) {
        const int32_t direta = rotacaoDiretaDe(angulos[j], theta, tolerancia);
        if (direta != kRotacaoVazia &&
            listaCandidatos_.adiciona(static_cast<int16_t>(j), static_cast<int16_t>(q), 0,
                                      static_cast<int16_t>(direta))) {
          histograma_.vota(direta);
        }
      }
      if (inicio1[j] && fim0[j]) {
        const int32_t invertida = rotacaoInvertidaDe(angulos[j], theta, tolerancia);
        if (invertida != kRotacaoVazia &&
            listaCandidatos_.adiciona(static_cast<int16_t>(j), static_cast<int16_t>(q), 1,
                                      static_cast<int16_t>(invertida))) {
          histograma_.vota(invertida);
        }
      }
    };
    // The direction tests reject most reference segments: eight table
    // bytes at a time are tested together, and only a block where some
    // segment passes one of them is examined segment by segment.
    int32_t j = std::max(e.primeiro, 0);
    for (; j + 8 <= ultimo + 1; j += 8) {
      if (((palavra(inicio0 + j) & palavra(fim1 + j)) | (palavra(inicio1 + j) & palavra(fim0 + j))) ==
          0) {
        continue;
      }
      for (int32_t k = j; k < j + 8; ++k) examina(k);
    }
    for (; j <= ultimo; ++j) examina(j);
  }
}

}  // namespace ridgel
