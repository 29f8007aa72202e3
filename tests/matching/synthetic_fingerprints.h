// Synthetic fingerprints for matcher tests and benchmarks: seeded minutiae
// on a smooth direction field, and genuine copies of them rotated, shifted,
// thinned and jittered like a second impression of the same finger.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel::test {

inline constexpr TemplateLimits kLimitesSinteticos{500, 500, 100, 1000};

// A small deterministic generator (the same numbers on every platform).
class Sorteio {
 public:
  explicit Sorteio(uint64_t semente) : estado_(semente * 2862933555777941757ULL + 3037000493ULL) {}
  uint32_t proximo() {
    estado_ = estado_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(estado_ >> 33);
  }
  // Uniform in lo..hi inclusive.
  int entre(int lo, int hi) { return lo + static_cast<int>(proximo() % static_cast<uint32_t>(hi - lo + 1)); }
  double real(double lo, double hi) { return lo + (hi - lo) * (proximo() / 2147483648.0); }

 private:
  uint64_t estado_;
};

struct Dedo {
  struct Ponto {
    double x, y;
    int angulo;  // 0..359, counterclockwise with y up
    int tipo;
  };
  std::vector<Ponto> pontos;
};

// Minutiae at least `distancia` px apart inside [xMin, xMax]^2, their
// directions following a smooth ridge field (with either sense).
inline Dedo geraDedo(uint64_t semente, int quantidade, int distancia = 18, double xMin = 110,
                     double xMax = 390) {
  Sorteio s(semente);
  const double a0 = s.real(0, M_PI), a1 = s.real(0.3, 1.0), a2 = s.real(0.3, 1.0);
  const double l1 = s.real(60, 140), l2 = s.real(60, 140), f1 = s.real(0, 6.28),
               f2 = s.real(0, 6.28);
  Dedo d;
  int tentativas = 0;
  while (static_cast<int>(d.pontos.size()) < quantidade && tentativas++ < 100000) {
    const double x = s.real(xMin, xMax), y = s.real(xMin, xMax);
    bool longe = true;
    for (const auto& p : d.pontos) {
      if ((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) < distancia * distancia) longe = false;
    }
    if (!longe) continue;
    const double campo = a0 + a1 * std::sin(x / l1 + f1) + a2 * std::cos(y / l2 + f2);
    int angulo = static_cast<int>(std::lround(campo * 180.0 / M_PI)) + (s.entre(0, 1) ? 180 : 0);
    angulo = ((angulo % 360) + 360) % 360;
    d.pontos.push_back({x, y, angulo, s.entre(1, 2)});
  }
  return d;
}

// Another impression: turned by `rotacao` degrees about the frame centre,
// shifted, with a share of the minutiae dropped and +-jitter px of noise.
inline Dedo copiaGenuina(const Dedo& d, uint64_t semente, double rotacao, int dx, int dy,
                         double descartados = 0.15, int ruido = 1) {
  Sorteio s(semente);
  const double r = rotacao * M_PI / 180.0, c = std::cos(r), sn = std::sin(r);
  std::vector<size_t> ordem(d.pontos.size());
  for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  for (size_t i = ordem.size(); i > 1; --i) std::swap(ordem[i - 1], ordem[s.entre(0, static_cast<int>(i) - 1)]);
  const size_t fora = static_cast<size_t>(std::lround(descartados * static_cast<double>(ordem.size())));
  std::vector<bool> descartar(d.pontos.size(), false);
  for (size_t i = 0; i < fora; ++i) descartar[ordem[i]] = true;
  Dedo copia;
  for (size_t i = 0; i < d.pontos.size(); ++i) {
    if (descartar[i]) continue;
    const auto& p = d.pontos[i];
    const double px = p.x - 250, py = p.y - 250;
    // Counterclockwise on screen (image y grows downwards).
    const double x = 250 + px * c + py * sn + dx + s.entre(-ruido, ruido);
    const double y = 250 + py * c - px * sn + dy + s.entre(-ruido, ruido);
    int angulo = static_cast<int>(std::lround(p.angulo + rotacao));
    angulo = ((angulo % 360) + 360) % 360;
    copia.pontos.push_back({x, y, angulo, p.tipo});
  }
  return copia;
}

// The template of a finger, with its segment graph as the extractor builds
// it (segments sorted by length, attribute unknown).
inline std::unique_ptr<RdTemplate> templateDoDedo(const Dedo& d) {
  auto t = std::make_unique<RdTemplate>(&kLimitesSinteticos);
  t->reserveMinutiae(static_cast<int>(d.pontos.size()));
  for (const auto& p : d.pontos) {
    Minutia m;
    m.x = static_cast<int16_t>(std::lround(p.x));
    m.y = static_cast<int16_t>(std::lround(p.y));
    m.angle = static_cast<int16_t>(p.angulo);
    m.type = static_cast<uint8_t>(p.tipo);
    t->minutiae[t->minutiaCount++] = m;
  }
  t->geraSegmentosPadrao();
  for (int k = 0; k < t->segmentCount; ++k) {
    t->calculaSegmento(k);
    t->segments[k].attribute = kSegmentAttributeUnknown;
  }
  t->ordenaMinucias();
  t->quality = 80;
  return t;
}

// Format-1 bytes of a template.
inline std::vector<unsigned char> bytesFormato1(const RdTemplate& t) {
  std::vector<unsigned char> b(65536);
  int tamanho = static_cast<int>(b.size());
  if (t.serializaFormato(b.data(), &tamanho, 1) == nullptr) return {};
  b.resize(static_cast<size_t>(tamanho));
  return b;
}

inline std::vector<unsigned char> bytesDoDedo(const Dedo& d) { return bytesFormato1(*templateDoDedo(d)); }

}  // namespace ridgel::test
