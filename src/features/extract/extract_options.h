// The extractor's option record (ExtractOptions) and its result codes
// (ExtractResult).
#pragma once

#include <cstdint>

#include "features/template/template_records.h"

namespace ridgel {

// Options of one extractor, copied by it at construction. The member
// initialisers are the values an extractor takes when it is given no block;
// an engine context writes its own values. Field order is fixed.
struct ExtractOptions {
  static constexpr int kFolderLength = 260;

  int32_t minQuality = 0;        // a lower quality score fails with kExtractLowQuality
  uint8_t reservedFlagA = 1;     // carried, not consulted
  uint8_t reservedFlagB = 1;     // carried, not consulted
  int32_t reservedValueA = 8;    // carried, not consulted
  int32_t reservedRadius = 5;    // carried, not consulted
  uint8_t classify = 0;          // run pattern classification
  int32_t classConfidenceMin = 85;  // percent; below it the class is unknown
  char classifierFolder[kFolderLength] = {};  // ends with a path separator
  uint8_t reliabilityFilter = 0;  // 1: reliable minutiae (0.4 and more) first
  uint8_t centre = 0;             // centre the template in the limits box
  int32_t minMinutiae = 30;       // fill target of the minutia import
  int32_t reservedValueB = 150;   // carried, not consulted
  TemplateLimits limits{};        // limits of the extractor's template
  uint8_t ridgeMap = 0;           // build the ridge map, ridges and polylines
  uint8_t singularPoints = 0;     // add cores and deltas
  uint8_t fftEnhance = 0;         // FFT enhancement and foreground mask
};

// ExtractResult: what the extractor's operations return.
constexpr int kExtractOk = 1;
constexpr int kExtractBadResolution = -2;   // a resolution outside 50..5000 dpi
constexpr int kExtractBadSize = -3;         // narrower or lower than 20 pixels
constexpr int kExtractClassifierUnavailable = -4;  // classifier weights cannot be loaded
constexpr int kExtractLowQuality = -5;      // quality score below minQuality
constexpr int kExtractBadTemplate = -6;     // template not loaded; index out of range
constexpr int kExtractFileNotWritten = -7;  // template file cannot be written
constexpr int kExtractBinarizeFailed = -8;  // binarisation failed
constexpr int kExtractNotSerialized = -10;  // format missing or buffer too small
constexpr int kExtractNoImage = -11;        // requested intermediate image absent
constexpr int kExtractNothingNear = -12;    // no minutia or segment near the point
constexpr int kExtractDetectionFailed = -13;  // the minutia detector failed

}  // namespace ridgel
