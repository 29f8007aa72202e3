// An 8-bit grey image in memory and the image files the tools read and write:
// binary PGM (P5) and 8-bit palette BMP in, binary PGM and 24-bit BMP out. Every read is
// bounded by the bytes at hand; bad files give an error text, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ridgel::tools {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height bytes, row-major, top row first

  GreyImage() = default;
  GreyImage(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Largest width or height accepted from a file.
constexpr int kMaxImageSide = 16384;
// Largest image file read: an image of the largest sides with room for its
// header (a BMP's palette, a PGM's comments).
constexpr std::size_t kMaxImageFileBytes = 257u << 20;
static_assert(kMaxImageFileBytes >= static_cast<std::size_t>(kMaxImageSide) * kMaxImageSide + (64u << 10),
              "an image of the largest sides is read whole");

// Decodes a binary PGM (P5, maxval 1..255; values are scaled to 0..255).
bool decodePgm(const std::uint8_t* data, std::size_t size, GreyImage* out, std::string* error);

// Decodes an uncompressed 8-bit palette BMP (bottom-up or top-down); each
// pixel becomes the grey level of its palette entry.
bool decodeBmp(const std::uint8_t* data, std::size_t size, GreyImage* out, std::string* error);

// True when the bytes begin as an image file the tools read: "P5" or "BM".
bool looksLikeImage(const std::vector<std::uint8_t>& bytes);

// Decodes the bytes of an image file by their first bytes; the error
// names the file ("PATH: only 8-bit palette BMP files are read").
bool decodeImageFile(const std::string& path, const std::vector<std::uint8_t>& bytes, GreyImage* out,
                     std::string* error);

// Reads an image file as far as its header says, deciding from its first
// bytes. One that begins as an image the tools read ("P5" or "BM") is read
// up to the end of the pixels its header names and no further (the bytes
// between a BMP's palette and its pixels are skipped, and the header given
// back places the pixels right after the palette); one whose
// header rules it out (larger than kMaxImageSide, malformed, a kind not
// read, a PGM header that does not end within its first 4 KiB) is refused
// before its pixels are read, with the image's own reason ("PATH: image of
// 30000x30000 pixels: larger than the tool accepts ..."). Any other file is
// read up to othersAtMost bytes, for a caller that also takes other files
// (a template): one byte more than the largest it takes tells such a file
// from a longer one without reading the rest. With othersAtMost 0 it is
// refused ("PATH: neither a binary PGM nor a BMP file").
bool readImageFileBytes(const std::string& path, std::size_t othersAtMost, std::vector<std::uint8_t>* out,
                        std::string* error);

// Reads an image file as readImageFileBytes does and decodes it; a file
// that begins as no image the tools read is refused from its first bytes
// ("PATH: neither a binary PGM nor a BMP file").
bool loadImageFile(const std::string& path, GreyImage* out, std::string* error);

// The bytes of a binary PGM with maxval 255.
std::vector<std::uint8_t> encodePgm(const GreyImage& image);

// Writes a binary PGM with maxval 255 (as writeFileBytes writes files).
bool savePgm(const std::string& path, const GreyImage& image, std::string* error);

// Writes a 24-bit BMP from width x height RGB pixels (3 bytes each: red,
// green, blue; row-major, top row first).
bool saveRgbBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                std::string* error);

// Reads a whole file of at most maxBytes. Errors name the file and give
// the system's reason ("cannot open PATH: No such file or directory").
bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>* out,
                   std::string* error);

}  // namespace ridgel::tools
