// Bounded reader of binary PGM images.
#include "support/pgm.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace ridgel::test {

namespace {

constexpr long kMaxSide = 1 << 14;
constexpr size_t kMaxHeader = 4096;

// Reads the next decimal header field at pos, skipping blanks and comments.
bool readField(const std::vector<unsigned char>& bytes, size_t* pos, long* value) {
  size_t p = *pos;
  for (;;) {
    if (p >= bytes.size() || p > kMaxHeader) return false;
    if (bytes[p] == '#') {
      while (p < bytes.size() && bytes[p] != '\n') ++p;
    } else if (std::isspace(bytes[p])) {
      ++p;
    } else {
      break;
    }
  }
  long v = 0;
  size_t digits = 0;
  while (p < bytes.size() && std::isdigit(bytes[p]) && digits < 9) {
    v = v * 10 + (bytes[p] - '0');
    ++p;
    ++digits;
  }
  if (digits == 0 || (p < bytes.size() && std::isdigit(bytes[p]))) return false;
  *value = v;
  *pos = p;
  return true;
}

}  // namespace

std::optional<PgmImage> readPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > static_cast<std::streamoff>(kMaxHeader + kMaxSide * kMaxSide)) {
    return std::nullopt;
  }
  in.seekg(0);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;

  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') return std::nullopt;
  size_t pos = 2;
  long w = 0, h = 0, maxval = 0;
  if (!readField(bytes, &pos, &w) || !readField(bytes, &pos, &h) ||
      !readField(bytes, &pos, &maxval)) {
    return std::nullopt;
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || maxval != 255) return std::nullopt;
  // Exactly one whitespace byte ends the header.
  if (pos >= bytes.size() || !std::isspace(bytes[pos])) return std::nullopt;
  ++pos;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (bytes.size() - pos < count) return std::nullopt;

  PgmImage image;
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
  return image;
}

}  // namespace ridgel::test
