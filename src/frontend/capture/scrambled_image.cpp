// The marker test and the keystream of scrambled sample images.
#include "frontend/capture/scrambled_image.h"

#include <algorithm>

#include "common/byte_io.h"
#include "frontend/capture/isaac.h"

namespace ridgel {

namespace {

constexpr uint32_t fmix32(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

constexpr std::array<uint32_t, 256> makeSeed() {
  std::array<uint32_t, 256> seed{};
  for (uint32_t i = 0; i < 256; ++i) seed[i] = fmix32(0x52644B79u + i * 0x9E3779B9u);
  return seed;
}

// Computed at compile time, so every generator starts from the same 256 words at no run-time cost.
constexpr std::array<uint32_t, 256> kSeed = makeSeed();

// "RdScr" then bytes no scan or synthetic image starts with.
constexpr std::array<uint8_t, kScrambleMarkerSize> kMarker = {
    0x52, 0x64, 0x53, 0x63, 0x72, 0x01, 0xFE, 0x7F, 0x80, 0x3C, 0xC3, 0x00, 0xA5, 0x5A, 0x96};

}  // namespace

const std::array<uint8_t, kScrambleMarkerSize>& scrambleMarker() { return kMarker; }

const std::array<uint32_t, 256>& scrambleSeed() { return kSeed; }

bool isScrambledImage(const uint8_t* pixels, std::size_t size) {
  // Only 15 marker bytes are compared, but 16 are required: byte 15, the first pixel past the
  // marker, is what the final fill copies.
  return pixels != nullptr && size >= 16 && std::equal(kMarker.begin(), kMarker.end(), pixels);
}

bool unscrambleImage(uint8_t* pixels, std::size_t size) {
  if (!isScrambledImage(pixels, size)) return false;
  // A fresh generator per call restarts the keystream, so every image is XORed from keystream word
  // 0.
  Isaac generator(kSeed);
  std::size_t used = 0;
  // size is at least 16, so size - 4 cannot wrap. Every word read lies fully inside the buffer,
  // and 1 to 4 trailing bytes stay as they are: size 16 XORs offsets 0, 4 and 8, leaving bytes 12
  // to 15.
  for (std::size_t offset = 0; offset < size - 4; offset += 4) {
    // Each batch serves 256 words (1024 bytes); the constructor made the first, so generate first
    // runs at word 256.
    if (used == Isaac::kSize) {
      generator.generate();
      used = 0;
    }
    storeU32LE(pixels + offset, loadU32LE(pixels + offset) ^ generator.results()[used++]);
  }
  // The marker bytes were XORed like the rest and are now overwritten with the unscrambled byte
  // 15, so no trace of the marker stays in the pixels.
  std::fill(pixels, pixels + kScrambleMarkerSize, pixels[kScrambleMarkerSize]);
  return true;
}

}  // namespace ridgel
