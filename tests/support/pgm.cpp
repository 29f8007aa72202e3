// Bounded reader of binary 8-bit PGM (P5) files.
#include "support/pgm.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace ridgel::test {

namespace {

// With both sides capped here, width times height stays far below the uint64 range.
constexpr int64_t kMaxSide = 65535;

// Header cursor over the file's bytes: every read checks the end.
class HeaderReader {
 public:
  explicit HeaderReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // Matches text byte by byte at the cursor. On a mismatch or at the end of the bytes it returns
  // false, and readPgm then gives up on the file.
  bool expect(const char* text) {
    for (; *text != '\0'; ++text, ++pos_) {
      if (pos_ >= bytes_.size() || bytes_[pos_] != static_cast<uint8_t>(*text)) return false;
    }
    return true;
  }

  // Skips white space and '#' comments, then reads a decimal number.
  bool number(int64_t* value) {
    for (;;) {
      if (pos_ >= bytes_.size()) return false;
      const uint8_t c = bytes_[pos_];
      if (c == '#') {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      } else if (std::isspace(c)) {
        ++pos_;
      } else {
        break;
      }
    }
    int64_t v = 0;
    std::size_t digits = 0;
    // At most nine digits are read, so v stays below 10^9. A longer number is cut: for example,
    // 1234567890 reads as 123456789, which the side limit then rejects.
    while (pos_ < bytes_.size() && std::isdigit(bytes_[pos_]) && digits < 9) {
      v = v * 10 + (bytes_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    *value = v;
    // Fails when no digit follows the skipped white space, e.g. a sign or a letter.
    return digits > 0;
  }

  // The single white-space byte that ends the header.
  bool endOfHeader() {
    // Only one white-space byte is consumed, so a first pixel whose value is a white-space code is
    // not swallowed.
    if (pos_ >= bytes_.size() || !std::isspace(bytes_[pos_])) return false;
    ++pos_;
    return true;
  }

  std::size_t position() const { return pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<PgmImage> readPgm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  HeaderReader header(bytes);
  int64_t width = 0;
  int64_t height = 0;
  int64_t maxValue = 0;
  if (!header.expect("P5") || !header.number(&width) || !header.number(&height) ||
      !header.number(&maxValue) || !header.endOfHeader()) {
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || maxValue <= 0 ||
      maxValue > 255) {
    return std::nullopt;
  }
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // The cursor never passes the end of the bytes, so this subtraction cannot wrap. Bytes after the
  // pixels are ignored. A maximum value below 255 is accepted without rescaling the pixels.
  if (bytes.size() - header.position() < count) return std::nullopt;
  PgmImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header.position()),
                      bytes.begin() + static_cast<std::ptrdiff_t>(header.position() + count));
  return image;
}

}  // namespace ridgel::test
