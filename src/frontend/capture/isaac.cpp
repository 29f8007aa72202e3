// ISAAC: seeding and the generation step.
#include "frontend/capture/isaac.h"

namespace ridgel {

namespace {

// Mixes eight words in place with shifts, XORs and additions; seeding runs it to spread each added
// seed word over all eight.
void mix(uint32_t (&v)[8]) {
  v[0] ^= v[1] << 11; v[3] += v[0]; v[1] += v[2];
  v[1] ^= v[2] >> 2;  v[4] += v[1]; v[2] += v[3];
  v[2] ^= v[3] << 8;  v[5] += v[2]; v[3] += v[4];
  v[3] ^= v[4] >> 16; v[6] += v[3]; v[4] += v[5];
  v[4] ^= v[5] << 10; v[7] += v[4]; v[5] += v[6];
  v[5] ^= v[6] >> 4;  v[0] += v[5]; v[6] += v[7];
  v[6] ^= v[7] << 8;  v[1] += v[6]; v[7] += v[0];
  v[7] ^= v[0] >> 9;  v[2] += v[7]; v[0] += v[1];
}

}  // namespace

Isaac::Isaac(const std::array<uint32_t, kSize>& seed) {
  uint32_t v[8];
  for (uint32_t& x : v) x = 0x9e3779b9u;  // the golden ratio
  // Four rounds scramble the constant before any seed word is added.
  for (int i = 0; i < 4; ++i) mix(v);
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass feeds the words that the first pass wrote back through mix, so every seed
    // word reaches every memory word.
    const std::array<uint32_t, kSize>& source = pass == 0 ? seed : memory_;
    for (int i = 0; i < kSize; i += 8) {
      for (int j = 0; j < 8; ++j) v[j] += source[i + j];
      mix(v);
      for (int j = 0; j < 8; ++j) memory_[i + j] = v[j];
    }
  }
  generate();
}

void Isaac::generate() {
  // c_ counts the batches, so b_ changes between calls even if memory were to repeat.
  b_ += ++c_;
  for (int i = 0; i < kSize; ++i) {
    const uint32_t x = memory_[i];
    // The shift applied to a_ cycles with i: left 13, right 6, left 2, right 16.
    switch (i % 4) {
      case 0: a_ ^= a_ << 13; break;
      case 1: a_ ^= a_ >> 6; break;
      case 2: a_ ^= a_ << 2; break;
      case 3: a_ ^= a_ >> 16; break;
    }
    // Adds the word half the state away: for i = 10 that is memory_[138].
    a_ += memory_[(i + kSize / 2) % kSize];
    // (x >> 2) % 256 keeps bits 2 to 9 of x as the index; the new word y then picks b_ through
    // bits 10 to 17.
    const uint32_t y = memory_[(x >> 2) % kSize] + a_ + b_;
    memory_[i] = y;
    b_ = memory_[(y >> 10) % kSize] + x;
    results_[i] = b_;
  }
}

}  // namespace ridgel
