// The plain records of a template: Minutia, Segment, TemplateLimits, the
// polyline point and range, and the minutia-type and fingerprint-class codes.
#pragma once

#include <cstdint>

namespace ridgel {

// Minutia type codes (one byte). ISO/ANSI records may also bring 0 (other).
enum MinutiaType : uint8_t {
  kMinutiaOther = 0,
  kMinutiaEnding = 1,
  kMinutiaBifurcation = 2,
  kMinutiaCore = 10,
  kMinutiaDelta = 11,
};

// Pattern class of a fingerprint.
enum FingerprintClass : int32_t {
  kClassArch = 1,
  kClassLeftLoop = 2,
  kClassRightLoop = 3,
  kClassWhorl = 4,
  kClassTentedArch = 5,
  kClassScar = 12,
  kClassUnknown = 14,
};

// One minutia, 16 bytes. Coordinates in pixels of the 500 dpi image (y grows
// downwards), angle in whole degrees 0..359. Cores and deltas follow the ridge
// minutiae in a template. The reserved bytes carry no meaning and no format
// stores them, nor the record quality.
struct Minutia {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t type = kMinutiaEnding;
  // Quality 0..100 the minutia had in the ISO/ANSI record it was read from,
  // 0 otherwise; matching keeps the best minutiae of an oversized template.
  uint8_t recordQuality = 0;
  int16_t angle = 0;
  int16_t curveIndex = 0;  // index of the TemplateCurve of this minutia's ridge
  int16_t curvePoint = 0;  // 0 = not linked to a curve
  uint8_t reserved1[4] = {0, 0, 0, 0};
};

// Segment attribute values.
constexpr uint8_t kSegmentAttributeUnknown = 63;       // matches any class
constexpr uint8_t kSegmentAttributeNotComputed = 255;  // as built by the graph

// A segment joins minutiae a and b; angle 0..179 (undirected), length in pixels.
struct Segment {
  uint16_t a = 0;
  uint16_t b = 0;
  int16_t angle = 0;
  int16_t length = 0;
  uint8_t attribute = kSegmentAttributeNotComputed;
};

// Coordinate bounds and array capacities of a template; copied by value.
struct TemplateLimits {
  int32_t maxX = 640;          // readers reject x at or above it
  int32_t maxY = 640;          // readers reject y at or above it
  int32_t maxMinutiae = 1024;  // minutia capacity
  int32_t maxSegments = 8192;  // segment capacity
};

// The process-wide default limits (640, 640, 1024, 8192); read-only.
inline constexpr TemplateLimits defaultTemplateLimits{};

// The limits every engine context uses.
inline constexpr TemplateLimits kContextTemplateLimits{500, 500, 100, 1000};

// One point of the polyline store.
struct PolylinePoint {
  int16_t x;
  int16_t y;
};

// Polyline i uses the store's points first..last inclusive. 32-bit because
// the store holds more points than an i16 can index (format 3 stores them as
// i16 and refuses a store that large).
struct Polyline {
  int32_t first;
  int32_t last;
};

}  // namespace ridgel
