// Fixed values and conversions shared by the ISO/IEC 19794-2 and ANSI
// INCITS 378 readers and writers: identifier, resolution, angle bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_io.h"
#include "features/formats/iso_ansi/minutiae_record_builder.h"

namespace ridgel::finger_record {

// Template coordinates are pixels of a 500 dpi image: 197 pixels per cm.
constexpr int kTemplateResolution = 197;
// Header offsets shared by both standards.
constexpr size_t kIdentifierSize = 4;
constexpr size_t kVersionOffset = 4;
constexpr size_t kLengthOffset = 8;
constexpr size_t kIsoReservedOffset = 23;
// The "SEG" tag that opens the segment block.
constexpr uint8_t kSegmentTag[4] = {'S', 'E', 'G', 0};
constexpr size_t kSegmentTagSize = 4;
// Quality written when the template's is unknown (above 100).
constexpr int kDefaultRecordQuality = 60;
// Core and delta counts are the low six bits of their count bytes.
constexpr uint8_t kCoreDeltaCountMask = 0x3F;
// A minutia's type sits in the top two bits of its x word.
constexpr int kTypeShift = 14;
// Segment pairs hold one-byte minutia indices.
constexpr int kMaxSegmentIndex = 255;
// An ANSI angle byte counts units of 2 degrees, 0..180.
constexpr int kMaxAnsiAngleByte = 180;

constexpr int kDegreesPerTurn = 360;
constexpr int kHalfTurn = 180;
constexpr int kIsoAngleSteps = 256;

// True when the buffer starts "FMR"+0.
inline bool hasIdentifier(ByteView b) {
  return b.size >= kIdentifierSize && b.data[0] == 'F' && b.data[1] == 'M' && b.data[2] == 'R' &&
         b.data[3] == 0;
}

// True when bytes 4..7 are " 20"+0, the version of the 2004/2005 editions.
// "020"+0, which some writers of those editions put there, is taken as the
// same version.
inline bool hasVersion(ByteView b) {
  return b.size >= kVersionOffset + 4 && (b.data[4] == ' ' || b.data[4] == '0') &&
         b.data[5] == '2' && b.data[6] == '0' && b.data[7] == 0;
}

// Template degrees (any int) -> 0..359.
inline int normaliseDegrees(int angle) {
  const int a = angle % kDegreesPerTurn;
  return a < 0 ? a + kDegreesPerTurn : a;
}

// The record's angle runs opposite to the template's: both standards turn
// the direction by half a turn.
inline uint8_t isoAngleByte(int angle) {
  const int turned = normaliseDegrees(angle + kHalfTurn);
  return static_cast<uint8_t>(turned * kIsoAngleSteps / kDegreesPerTurn);
}
// An ISO byte reads back as the largest whole degree that isoAngleByte
// turns into the same byte (below (byte + 1) x 360 / 256, at most one
// degree above the smallest), so a record read and written again keeps its
// bytes. The largest, not the smallest: ANSI keeps even degrees, rounding
// down, and an ISO record taken through ANSI and back must not lose a step
// on every pass.
inline int isoAngleDegrees(uint8_t byte) {
  const int turned = ((byte + 1) * kDegreesPerTurn + kIsoAngleSteps - 1) / kIsoAngleSteps - 1;
  return (turned + kHalfTurn) % kDegreesPerTurn;
}
inline uint8_t ansiAngleByte(int angle) {
  return static_cast<uint8_t>(normaliseDegrees(angle + kHalfTurn) / 2);
}
inline int ansiAngleDegrees(uint8_t byte) { return (2 * byte + kHalfTurn) % kDegreesPerTurn; }

}  // namespace ridgel::finger_record
