// WorkImage: the extractor's 500 dpi work image, a byte buffer that grows
// across extractions and is never shrunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ridgel {

// Packed width x height bytes with 16-bit sides. The buffer's capacity
// stays allocated between uses and grows only when a larger size comes.
// Not thread-safe; owned by one extractor.
class WorkImage {
 public:
  WorkImage() = default;
  WorkImage(const WorkImage&) = delete;
  WorkImage& operator=(const WorkImage&) = delete;

  int16_t width() const { return width_; }
  int16_t height() const { return height_; }
  std::size_t capacity() const { return capacity_; }
  // Null until the first resize to a non-empty size.
  uint8_t* data() { return pixels_.get(); }
  const uint8_t* data() const { return pixels_.get(); }

  // Sets the size, allocating a larger buffer when width x height exceeds
  // the capacity; pixels are undefined afterwards. On an allocation failure
  // (std::bad_alloc) the image keeps its previous size and pixels.
  // REQUIRES: width >= 0, height >= 0.
  void resize(int16_t width, int16_t height);

  // Frees the buffer; the size becomes 0 x 0.
  void release();

 private:
  std::unique_ptr<uint8_t[]> pixels_;
  std::size_t capacity_ = 0;
  int16_t width_ = 0;
  int16_t height_ = 0;
};

}  // namespace ridgel
