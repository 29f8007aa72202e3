// A pixel position packed into one int32: y in the high 16 bits, x in the
// low 16 bits; both read back as signed 16-bit values.
#pragma once

#include <cstdint>

namespace ridgel {

using PackedPosition = int32_t;

// Packed through unsigned arithmetic, so negative coordinates are defined.
inline PackedPosition packPosition(int32_t x, int32_t y) {
  return static_cast<PackedPosition>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

inline int32_t positionX(PackedPosition p) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p) & 0xFFFFu));
}

inline int32_t positionY(PackedPosition p) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(p) >> 16));
}

}  // namespace ridgel
