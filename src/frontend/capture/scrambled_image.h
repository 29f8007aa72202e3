// Scrambled sample images: grey images whose first 15 bytes carry a marker
// and whose pixels are XORed with an ISAAC keystream. The image relay of the
// "File" device unscrambles them in place; tools/scramble_bmp.py makes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ridgel {

constexpr std::size_t kScrambleMarkerSize = 15;

// The marker at the start of every scrambled image.
const std::array<uint8_t, kScrambleMarkerSize>& scrambleMarker();

// The generator seed of the keystream: word i is the finaliser of
// MurmurHash3 applied to 0x52644B79 + i * 0x9E3779B9 (mod 2^32).
const std::array<uint32_t, 256>& scrambleSeed();

// True when size is at least 16 and the buffer starts with the marker.
bool isScrambledImage(const uint8_t* pixels, std::size_t size);

// Unscrambles a marked buffer in place: little-endian 32-bit word k (at
// byte 4k) is XORed with keystream word k while 4k < size - 4, then bytes 0
// to 14 take the value of byte 15. An unmarked buffer is left unchanged.
// Returns true when the buffer was scrambled. Thread-safe: every call has
// its own generator.
bool unscrambleImage(uint8_t* pixels, std::size_t size);

}  // namespace ridgel
