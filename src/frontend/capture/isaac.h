// The published 32-bit ISAAC generator (state of 256 words), seeded form.
#pragma once

#include <array>
#include <cstdint>

namespace ridgel {

class Isaac {
 public:
  static constexpr int kSize = 256;

  // Seeds the generator from 256 words; as in the published algorithm the
  // seeding ends with one generation step, so results() already holds the
  // first batch.
  explicit Isaac(const std::array<uint32_t, kSize>& seed);

  // Fills results() with the next batch of 256 words.
  void generate();

  // The current batch, used in ascending order.
  const std::array<uint32_t, kSize>& results() const { return results_; }

 private:
  std::array<uint32_t, kSize> results_{};
  std::array<uint32_t, kSize> memory_{};
  uint32_t a_ = 0;
  uint32_t b_ = 0;
  uint32_t c_ = 0;
};

}  // namespace ridgel
