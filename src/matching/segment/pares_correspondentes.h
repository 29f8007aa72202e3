// The pair export of a match: minutia and segment correspondences between the
// reference and the query template, in four arrays of 4096 int32 entries.
#pragma once

#include <cstdint>

namespace ridgel {

// Entry k of the two minutia arrays is one correspondence; entry k of the two
// segment arrays is one pair of segments (-1 when a template has no segment
// joining the two minutiae). The number of valid entries is kept by the
// result logs (matched minutiae, matched segments), not here.
struct ParesCorrespondentes {
  static constexpr int32_t kParesMaximos = 4096;
  static constexpr int32_t kMinuciasReferencia = 0;
  static constexpr int32_t kSegmentosReferencia = 4096;
  static constexpr int32_t kMinuciasConsulta = 12288;
  static constexpr int32_t kSegmentosConsulta = 16384;
  static constexpr int32_t kTamanho = 20480;

  int32_t valores[kTamanho] = {};

  int32_t* minuciasReferencia() { return valores + kMinuciasReferencia; }
  int32_t* segmentosReferencia() { return valores + kSegmentosReferencia; }
  int32_t* minuciasConsulta() { return valores + kMinuciasConsulta; }
  int32_t* segmentosConsulta() { return valores + kSegmentosConsulta; }
  const int32_t* minuciasReferencia() const { return valores + kMinuciasReferencia; }
  const int32_t* segmentosReferencia() const { return valores + kSegmentosReferencia; }
  const int32_t* minuciasConsulta() const { return valores + kMinuciasConsulta; }
  const int32_t* segmentosConsulta() const { return valores + kSegmentosConsulta; }
};

}  // namespace ridgel
