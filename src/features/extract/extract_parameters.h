// Fixed parameters of the extractor's own stages (quality score, minutia
// import, border filter, display images), each with its unit.
#pragma once

namespace ridgel::extract_parameters {

// What the detector is told about the work image.
constexpr int kPixelDepth = 8;          // bits per pixel
constexpr double kPixelsPerMm = 19.69;  // 500 dpi

// The extractor's template never holds more minutiae than this.
constexpr int kMaxTemplateMinutiae = 1000;

// Reliability from which a minutia is taken in the reliable pass when the
// reliability filter is on (otherwise 0.0).
constexpr double kReliableMinutia = 0.4;

// Quality score: 100 x (best blocks / usable blocks) + 30 x (minutiae of
// reliability 0.6 or more / all minutiae), truncated, at most 100.
constexpr int kBestQualityBlock = 4;
constexpr double kBlockShareWeight = 100.0;
constexpr double kReliableShareWeight = 30.0;
constexpr double kQualityReliableMinutia = 0.6;
constexpr int kMaxQuality = 100;

// Two minutiae within this many pixels in x and y are one (import).
constexpr int kDuplicateRadius = 3;

// Border filter: axis scans start this many pixels from the minutia; fan rays
// are kFanRadius pixels long, span kFanHalfAngle degrees on each side of the
// minutia's angle in kFanStep-degree steps (the angle itself excluded).
constexpr int kAxisGap = 2;
constexpr double kFanRadius = 10.0;
constexpr int kFanHalfAngle = 45;
constexpr int kFanStep = 3;

// Display images: quality value x 63 per block; direction patterns drawn
// 11.25 degrees apart; curves of more than 9 points are painted.
constexpr int kQualityGreyStep = 63;
constexpr int kDirectionPatterns = 16;
constexpr int kMinPaintedCurvePoints = 10;
constexpr unsigned char kPaint = 255;

// Segment graph rebuilt after edits: Delaunay, neighbouring triangles, 8
// nearest minutiae, at least 4 pixels apart.
constexpr int kGraphNeighbours = 8;
constexpr int kGraphMinDistance = 4;

}  // namespace ridgel::extract_parameters
