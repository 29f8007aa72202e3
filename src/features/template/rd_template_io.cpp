// RdTemplate reading and writing: registry walk with segment derivation,
// format lookup by code, and whole-file load and atomic save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"

namespace ridgel {
namespace {

// A file of this many bytes or fewer holds no template.
constexpr size_t kSmallestTemplateFile = 22;

}  // namespace

unsigned char* RdTemplate::serializa(unsigned char* out, int size) const {
  int capacity = size;
  return serializaFormato(out, &capacity, kFormat1);
}

unsigned char* RdTemplate::serializaFormato(unsigned char* out, int* size, int code) const {
  if (out == nullptr || size == nullptr) return nullptr;
  const SerializadorTemplate* s = serializadorPorCodigo(code);
  if (s == nullptr) return nullptr;
  try {
    return s->serializa(this, out, size);
  } catch (...) {
    return nullptr;
  }
}

size_t RdTemplate::requiredLength(int code) const {
  const SerializadorTemplate* s = serializadorPorCodigo(code);
  return s != nullptr ? s->requiredLength(this) : 0;
}

const unsigned char* RdTemplate::deserializa(const unsigned char* in) {
  return deserializeWith(ByteView(in, size_t{0}), true);
}

const unsigned char* RdTemplate::deserializeBounded(ByteView in) {
  return deserializeWith(in, false);
}

const unsigned char* RdTemplate::deserializeWith(ByteView in, bool headerBounded) {
  if (in.data == nullptr) return nullptr;
  for (int i = 0; listaSerializadores[i] != nullptr; ++i) {
    const SerializadorTemplate* s = listaSerializadores[i];
    try {
      ByteView view = in;
      if (headerBounded) {
        // No length is known: the record's own header, checked against the
        // format's hard maximum, is the bound.
        const ByteView probe(in.data, s->maxRecordLength());
        if (probe.size == 0 || !s->reconhece(probe)) continue;
        const size_t declared = s->declaredLength(probe);
        if (declared == 0) continue;
        view = ByteView(in.data, declared);
      } else if (!s->reconhece(view)) {
        continue;
      }
      limpa();
      const unsigned char* end = s->deserializa(this, view);
      if (end == nullptr) continue;
      if (segmentCount > 0) return end;

      derivaSegmentos();
      return end;
    } catch (...) {
      continue;  // this format failed; try the next one
    }
  }
  return nullptr;
}

bool RdTemplate::carregaArquivo(const char* path) {
  if (path == nullptr) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::vector<unsigned char> bytes;
  unsigned char chunk[8192];
  bool readError = false;
  try {
    for (;;) {
      const size_t got = std::fread(chunk, 1, sizeof chunk, f);
      bytes.insert(bytes.end(), chunk, chunk + got);
      if (got < sizeof chunk) {
        readError = std::ferror(f) != 0;
        break;
      }
    }
  } catch (const std::exception&) {
    readError = true;
  }
  std::fclose(f);
  if (readError || bytes.size() < kSmallestTemplateFile) return false;
  return deserializeBounded(ByteView(bytes.data(), bytes.size())) != nullptr;
}

int RdTemplate::gravaArquivo(const char* path, int* size, int code) const {
  if (path == nullptr || size == nullptr || *size <= 0) return 0;
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(static_cast<size_t>(*size));
  } catch (const std::exception&) {
    return 0;
  }
  int length = *size;
  if (serializaFormato(buffer.data(), &length, code) == nullptr || length <= 0) return 0;

  // Write a temporary file beside the target and rename it over the target,
  // so that a failure never leaves a truncated or partial file behind.
  std::string temp;
  try {
    temp = std::string(path) + ".tmpXXXXXX";
  } catch (const std::exception&) {
    return 0;
  }
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return 0;
  bool ok = true;
  size_t written = 0;
  while (ok && written < static_cast<size_t>(length)) {
    const ssize_t n = ::write(fd, buffer.data() + written, static_cast<size_t>(length) - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
    } else {
      written += static_cast<size_t>(n);
    }
  }
  // mkstemp creates the file 0600; give it the usual permissions.
  if (ok && ::fchmod(fd, 0644) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return 0;
  }
  *size = length;
  return 1;
}

}  // namespace ridgel
