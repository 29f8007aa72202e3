// Bounded readers of the classifier's data files.
#include "nbis/pcasys/weight_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/types.h>

#include "common/byte_io.h"
#include "nbis/pcasys/fatal_report.h"

namespace ridgel::nbis {

namespace {

// Longest description line and largest text file read whole.
constexpr size_t kMaxHeaderLine = 4096;
// Upper bound of restAsText: a text body longer than 256 MiB from its offset is refused rather
// than loaded whole.
constexpr int64_t kMaxTextFile = int64_t{256} << 20;

// Reports through fatal_report and gives -1, so each failing check in the readers below can be a
// single `return fail(...)`.
int fail(const char* routine, const char* text, const std::string& path) {
  fatal_report(routine, text, path.c_str());
  return -1;
}

// A read-only file with its size; reads are checked against it.
class InputFile {
 public:
  // The size is found by seeking to the end. If opening, seeking or ftello fails, size_ stays or
  // becomes -1, so ok() turns false and readAt refuses every read.
  explicit InputFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) return;
    if (::fseeko(file_, 0, SEEK_END) == 0) size_ = static_cast<int64_t>(::ftello(file_));
    // The rewind to the start must also succeed, or the file counts as unusable.
    if (size_ < 0 || ::fseeko(file_, 0, SEEK_SET) != 0) size_ = -1;
  }
  ~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True only when the file is open and its size is known. Each public reader checks this before
  // its first read.
  bool ok() const { return file_ != nullptr && size_ >= 0; }
  int64_t size() const { return size_; }

  // Reads n bytes at offset into out; false when they are not all there.
  bool readAt(int64_t offset, size_t n, uint8_t* out) {
    // The bound is written as n > size_ - offset, so offset + n is never formed and cannot
    // overflow. For example, with size 100 and offset 96, asking for 8 bytes fails (8 > 4). A
    // zero-byte read at offset == size passes.
    if (offset < 0 || offset > size_ || static_cast<int64_t>(n) > size_ - offset) return false;
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    // A short fread, as when the file shrank after its size was taken, also gives false.
    return std::fread(out, 1, n, file_) == n;
  }

  // The line starting at offset (without its '\n'); false when no '\n'
  // comes within kMaxHeaderLine bytes.
  bool lineAt(int64_t offset, std::string* line, int64_t* next) {
    const int64_t left = size_ - offset;
    // At most kMaxHeaderLine + 1 = 4097 bytes are read, so a 4096-character line still has room
    // for its '\n'. A line near the end of the file reads only what is left.
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kMaxHeaderLine + 1));
    std::vector<uint8_t> bytes(n);
    if (!readAt(offset, n, bytes.data())) return false;
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\n') {
        // For example, a line "m b\n" at offset 0 gives "m b" with *next = 4, the byte after the
        // newline.
        line->assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
        *next = offset + static_cast<int64_t>(i) + 1;
        return true;
      }
    }
    // Fails on a line longer than kMaxHeaderLine, or on a last line with no '\n'.
    return false;
  }

  // Everything from offset to the end, for text bodies.
  bool restAsText(int64_t offset, std::string* text) {
    // The size is checked before the resize, so an oversized body allocates nothing.
    if (size_ - offset > kMaxTextFile) return false;
    text->resize(static_cast<size_t>(size_ - offset));
    // An empty body succeeds without a read, which keeps &(*text)[0] from being taken on an empty
    // string.
    return text->empty() || readAt(offset, text->size(), reinterpret_cast<uint8_t*>(&(*text)[0]));
  }

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = -1;
};

// Whitespace-separated tokens of a text.
class Tokens {
 public:
  // Only a reference to the text is kept. The string must outlive the Tokens; every caller here
  // uses a local string or MatrixHeader::text.
  explicit Tokens(const std::string& text) : text_(text) {}

  // Skips whitespace, then takes the longest run of non-whitespace. Line breaks count as
  // separators like any other whitespace, so tokens may be spread over lines in any way.
  bool next(std::string* token) {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
    token->assign(text_, start, pos_ - start);
    return true;
  }

  bool nextInt(int* value) {
    std::string token;
    if (!next(&token)) return false;
    // errno is cleared first, so an ERANGE from strtoll can be told apart from a stale value.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    // The whole token must be a base-10 integer that fits in an int, so "12x" or "99999999999"
    // fails.
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
      return false;
    }
    *value = static_cast<int>(v);
    return true;
  }

  // A number as scanf's %f reads it into a float.
  bool nextFloat(float* value) {
    std::string token;
    if (!next(&token)) return false;
    char* end = nullptr;
    *value = std::strtof(token.c_str(), &end);
    return end != token.c_str() && *end == '\0';
  }

 private:
  static bool isSpace(char c) {
    // The six C whitespace characters, tested directly so the result does not depend on the
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }
  const std::string& text_;
  size_t pos_ = 0;
};

// The header of a matrix or class file: a description line, then
// "<kind> <a|b>". Sets *binary and the offset of the body.
bool readKindLine(InputFile& file, char kind, bool* binary, int64_t* body) {
  std::string line;
  int64_t next = 0;
  // The first line is a free description and is skipped; only its end matters.
  if (!file.lineAt(0, &line, &next)) return false;
  if (!file.lineAt(next, &line, body)) return false;
  // The second line must be exactly three characters, such as "m a" or "c b". A trailing '\r'
  // makes it four and fails.
  if (line.size() != 3 || line[0] != kind || line[1] != ' ') return false;
  if (line[2] != 'a' && line[2] != 'b') return false;
  *binary = line[2] == 'b';
  return true;
}

// A side must be from 1 to 2^20. This also rejects negative values produced by the int32_t casts
// of big-endian words.
bool validSide(int v) { return v > 0 && v <= kMaxMatrixSide; }

struct MatrixHeader {
  bool binary = false;
  int dim1 = 0;
  int dim2 = 0;
  // Only one of dataOffset and text is used, depending on binary.
  int64_t dataOffset = 0;  // binary: first value
  std::string text;        // ASCII: the values after the dimensions
};

// Validation order: the file opened, the kind line, the dimensions, their range, then whether the
// body is long enough for dim1 x dim2 values. Each failure is reported under the caller's routine
// name.
int readMatrixHeader(const std::string& path, InputFile& file, MatrixHeader* h,
                     const char* routine) {
  if (!file.ok()) return fail(routine, "cannot open matrix file", path);
  int64_t body = 0;
  if (!readKindLine(file, 'm', &h->binary, &body)) {
    return fail(routine, "not a matrix file", path);
  }
  if (h->binary) {
    uint8_t dims[8];
    if (!file.readAt(body, sizeof dims, dims)) return fail(routine, "truncated matrix file", path);
    // Two big-endian 32-bit words follow the kind line. A word with the top bit set becomes
    // negative and is rejected by validSide.
    h->dim1 = static_cast<int32_t>(loadU32BE(dims));
    h->dim2 = static_cast<int32_t>(loadU32BE(dims + 4));
    h->dataOffset = body + 8;
  } else {
    // In ASCII the rest of the file is kept as text. The dimensions are its first two tokens, and
    // the values follow them.
    if (!file.restAsText(body, &h->text)) return fail(routine, "unreadable matrix file", path);
  }
  if (!h->binary) {
    Tokens tokens(h->text);
    if (!tokens.nextInt(&h->dim1) || !tokens.nextInt(&h->dim2)) {
      return fail(routine, "matrix dimensions missing", path);
    }
  }
  if (!validSide(h->dim1) || !validSide(h->dim2)) {
    return fail(routine, "bad matrix dimensions", path);
  }
  if (h->binary) {
    // Computed in 64 bits: at most 2^20 * 2^20 * 4 = 2^42, which fits. For example, 3 x 10 needs
    // 120 bytes after dataOffset.
    const int64_t bytes = int64_t{h->dim1} * h->dim2 * 4;
    // The ASCII test is only a quick lower bound; for example, 3 x 4 needs at least 24 characters.
    // A body that passes it can still run out of tokens, which matrix_read_submatrix catches.
    if (file.size() - h->dataOffset < bytes) return fail(routine, "truncated matrix file", path);
  } else if (int64_t{h->dim1} * h->dim2 * 2 > static_cast<int64_t>(h->text.size())) {
    // Each value takes at least two characters: a number and a separator.
    return fail(routine, "truncated matrix file", path);
  }
  return 0;
}

}  // namespace

// The outputs are written only on success. The file closes when `file` goes out of scope.
int matrix_read_dims(const std::string& path, int* dim1, int* dim2) {
  InputFile file(path);
  MatrixHeader h;
  if (readMatrixHeader(path, file, &h, "matrix_read_dims") != 0) return -1;
  *dim1 = h.dim1;
  *dim2 = h.dim2;
  return 0;
}

int matrix_read_submatrix(const std::string& path, int rows, int cols, FloatMatrix* out) {
  const char* routine = "matrix_read_submatrix";
  InputFile file(path);
  MatrixHeader h;
  if (readMatrixHeader(path, file, &h, routine) != 0) return -1;
  // Both sizes must be from 1 up to the stored dimensions.
  if (rows <= 0 || cols <= 0 || rows > h.dim1 || cols > h.dim2) {
    return fail(routine, "submatrix larger than the matrix", path);
  }
  FloatMatrix m;
  m.rows = rows;
  m.cols = cols;
  m.values.resize(static_cast<size_t>(rows) * cols);
  if (h.binary) {
    // Holds one row's first cols values, reused for every row.
    std::vector<uint8_t> bytes(static_cast<size_t>(cols) * 4);
    for (int r = 0; r < rows; ++r) {
      // Stored rows are dim2 values wide, so row r starts r * dim2 * 4 bytes past dataOffset and
      // only its first cols values are read. For example, with dim2 10, cols 3 and r 2, 12 bytes
      // are read at dataOffset + 80.
      const int64_t offset = h.dataOffset + int64_t{r} * h.dim2 * 4;
      if (!file.readAt(offset, bytes.size(), bytes.data())) {
        return fail(routine, "truncated matrix file", path);
      }
      for (int c = 0; c < cols; ++c) {
        const uint32_t bits = loadU32BE(bytes.data() + static_cast<size_t>(c) * 4);
        float v;
        // memcpy reinterprets the big-endian-decoded 32 bits as a float without an aliasing cast.
        std::memcpy(&v, &bits, sizeof v);
        m.values[static_cast<size_t>(r) * cols + c] = v;
      }
    }
  } else {
    Tokens tokens(h.text);
    int skip = 0;
    // The results can be ignored because readMatrixHeader has already parsed these same two
    // tokens.
    tokens.nextInt(&skip);  // the dimensions, already checked
    tokens.nextInt(&skip);
    for (int r = 0; r < rows; ++r) {
      // Every stored column is consumed, even past cols, to keep the token stream aligned with the
      // next row. Rows past `rows` are never read.
      for (int c = 0; c < h.dim2; ++c) {
        float v = 0.0f;
        if (!tokens.nextFloat(&v)) return fail(routine, "truncated matrix file", path);
        if (c < cols) m.values[static_cast<size_t>(r) * cols + c] = v;
      }
    }
  }
  *out = std::move(m);
  return 0;
}

// Layout after the kind line: count, pindex and ncls, then ncls names, then one class index per
// entry. In binary these are three big-endian words, 32-byte name fields and one byte per index;
// in ASCII they are whitespace-separated tokens.
int classes_read_subvector_ind(const std::string& path, int n, ClassList* out) {
  const char* routine = "classes_read_subvector_ind";
  InputFile file(path);
  if (!file.ok()) return fail(routine, "cannot open class file", path);
  bool binary = false;
  int64_t body = 0;
  if (!readKindLine(file, 'c', &binary, &body)) return fail(routine, "not a class file", path);

  ClassList list;
  int count = 0, pindex = 0, ncls = 0;
  if (binary) {
    uint8_t head[12];
    if (!file.readAt(body, sizeof head, head)) return fail(routine, "truncated class file", path);
    count = static_cast<int32_t>(loadU32BE(head));
    pindex = static_cast<int32_t>(loadU32BE(head + 4));
    ncls = static_cast<int32_t>(loadU32BE(head + 8));
    if (ncls <= 0 || ncls > kMaxClasses) return fail(routine, "bad class count", path);
    // count may be any value from 0 up, but n must lie in 1..count. For example, count 0 always
    // fails the next check.
    if (count < 0 || pindex != 1) return fail(routine, "bad class file header", path);
    if (n <= 0 || n > count) return fail(routine, "fewer classes than asked for", path);
    int64_t offset = body + 12;
    for (int k = 0; k < ncls; ++k, offset += 32) {
      // One byte larger than the field and zeroed, so a name filling all 32 bytes is still
      // terminated. emplace_back stops at the first NUL.
      char name[33] = {};
      if (!file.readAt(offset, 32, reinterpret_cast<uint8_t*>(name))) {
        return fail(routine, "truncated class file", path);
      }
      list.names.emplace_back(name);
    }
    list.classes.resize(static_cast<size_t>(n));
    // The first n index bytes are read straight into classes; they are range-checked below.
    if (!file.readAt(offset, list.classes.size(), list.classes.data())) {
      return fail(routine, "truncated class file", path);
    }
  } else {
    std::string text;
    if (!file.restAsText(body, &text)) return fail(routine, "unreadable class file", path);
    Tokens tokens(text);
    if (!tokens.nextInt(&count) || !tokens.nextInt(&pindex) || !tokens.nextInt(&ncls)) {
      return fail(routine, "truncated class file", path);
    }
    if (ncls <= 0 || ncls > kMaxClasses) return fail(routine, "bad class count", path);
    if (count < 0 || pindex != 1) return fail(routine, "bad class file header", path);
    if (n <= 0 || n > count) return fail(routine, "fewer classes than asked for", path);
    for (int k = 0; k < ncls; ++k) {
      std::string name;
      // An ASCII name is one token of at most 32 characters, the binary field's width, so it
      // cannot contain spaces.
      if (!tokens.next(&name) || name.size() > 32) return fail(routine, "bad class name", path);
      list.names.push_back(name);
    }
    list.classes.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      int c = 0;
      if (!tokens.nextInt(&c)) return fail(routine, "truncated class file", path);
      if (c < 0 || c >= ncls) return fail(routine, "class index out of range", path);
      list.classes[static_cast<size_t>(i)] = static_cast<uint8_t>(c);
    }
  }
  // This loop is what checks the binary indices. ASCII ones were already checked as they were
  // read. For example, with ncls 5, a byte of 7 fails.
  for (uint8_t c : list.classes) {
    if (c >= ncls) return fail(routine, "class index out of range", path);
  }
  *out = std::move(list);
  return 0;
}

// The text is a sequence of key/value token pairs in a fixed order: network_type, purpose, ninps,
// nhids, nouts, acfunc_hids and acfunc_outs. Then come the weight values. Anything after the last
// weight is ignored.
int readwts_np(const std::string& path, MlpWeights* out) {
  const char* routine = "readwts_np";
  InputFile file(path);
  if (!file.ok()) return fail(routine, "cannot open weights file", path);
  std::string text;
  if (!file.restAsText(0, &text)) return fail(routine, "unreadable weights file", path);
  Tokens tokens(text);

  auto header = [&](const char* name, std::string* value) {
    std::string key;
    // The key must match exactly and in this position; a missing or reordered key fails.
    return tokens.next(&key) && key == name && tokens.next(value);
  };
  auto size = [&](const char* name, int* value) {
    std::string v;
    if (!header(name, &v)) return false;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // Each size must be from 1 to 100000, which keeps the 64-bit products below small enough for
    // resize.
    if (errno != 0 || *end != '\0' || n <= 0 || n > 100000) return false;
    *value = static_cast<int>(n);
    return true;
  };
  MlpWeights w;
  std::string type, purpose;
  if (!header("network_type", &type) || type != "mlp") {
    return fail(routine, "network_type must be mlp", path);
  }
  if (!header("purpose", &purpose) || purpose != "classifier") {
    return fail(routine, "purpose must be classifier", path);
  }
  if (!size("ninps", &w.ninps) || !size("nhids", &w.nhids) || !size("nouts", &w.nouts)) {
    return fail(routine, "bad network dimensions", path);
  }
  if (!header("acfunc_hids", &w.acfunc_hids) || !header("acfunc_outs", &w.acfunc_outs)) {
    return fail(routine, "activation functions missing", path);
  }
  // Biases are counted with the weights. For example, ninps 2, nhids 3 and nouts 1 give 3 * 3 + 1
  // * 4 = 13 values, so at least 26 characters are needed.
  const int64_t total =
      int64_t{w.nhids} * (w.ninps + 1) + int64_t{w.nouts} * (w.nhids + 1);
  // Each weight takes at least two characters of text.
  if (total * 2 > static_cast<int64_t>(text.size())) {
    return fail(routine, "truncated weights file", path);
  }
  auto readInto = [&](std::vector<float>& v, int64_t n) {
    v.resize(static_cast<size_t>(n));
    for (float& x : v) {
      if (!tokens.nextFloat(&x)) return false;
    }
    return true;
  };
  // Value order in the file: all hidden-layer weights, then hidden biases, then output weights,
  // then output biases.
  if (!readInto(w.w1, int64_t{w.nhids} * w.ninps) || !readInto(w.b1, w.nhids) ||
      !readInto(w.w2, int64_t{w.nouts} * w.nhids) || !readInto(w.b2, w.nouts)) {
    return fail(routine, "truncated weights file", path);
  }
  *out = std::move(w);
  return 0;
}

}  // namespace ridgel::nbis
