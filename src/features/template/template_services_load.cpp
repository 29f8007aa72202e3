// RdTemplate loading through host services: a whole stored template file, or
// the line-oriented text template.
#include <cstdio>

#include "features/template/rd_template.h"
#include "features/template/template_host_services.h"

namespace ridgel {
namespace {

// Files smaller than this are refused before anything is allocated.
constexpr int kSmallestTemplateFile = 22;
constexpr int kLineCapacity = 256;

// Reads the next line; false at end of file.
bool nextLine(TemplateHostServices& host, int handle, char (&line)[kLineCapacity]) {
  // The buffer is cleared so that a failed read leaves an empty string behind.
  line[0] = '\0';
  return host.leLinha(handle, line, kLineCapacity) == 1;
}

bool readInt(TemplateHostServices& host, int handle, int* value) {
  char line[kLineCapacity];
  // Only the leading integer is taken, and any text after it is ignored.
  return nextLine(host, handle, line) && std::sscanf(line, "%d", value) == 1;
}

bool readFive(TemplateHostServices& host, int handle, int (&v)[5]) {
  char line[kLineCapacity];
  return nextLine(host, handle, line) &&
         std::sscanf(line, "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5;
}

}  // namespace

// The whole file is read into one host block and handed to deserializeBounded. The block is
// released on every path after it was allocated.
int RdTemplate::carregaArquivoServicos(int handle, TemplateHostServices& host) {
  const int size = host.tamanhoArquivo(handle);
  if (size < kSmallestTemplateFile) return 0;
  unsigned char* block = static_cast<unsigned char*>(host.aloca(size));
  if (block == nullptr) return 0;
  if (host.leDados(handle, block, size) != 1) {
    host.libera(block);
    return 0;
  }
  deserializeBounded(ByteView(block, static_cast<size_t>(size)));
  host.libera(block);
  return 1;
}

// The expected layout is a skipped line, a count line and another skipped line, then n lines of
// five integers. A second header of the same shape follows, then m segment lines of a, b, angle,
// length and attribute.
int RdTemplate::carregaTexto(int handle, TemplateHostServices& host) {
  char ignored[kLineCapacity];
  int n = 0, m = 0;
  if (!nextLine(host, handle, ignored) || !readInt(host, handle, &n) ||
      !nextLine(host, handle, ignored) || n < 0) {
    return 0;
  }
  if (!reserveMinutiae(n)) return 0;
  minutiaCount = 0;
  segmentCount = 0;
  // minutiaCount grows line by line, so a failure partway through leaves the minutiae read so far
  // in place.
  for (int i = 0; i < n; ++i) {
    int v[5];
    if (!readFive(host, handle, v)) return 0;
    Minutia& mi = minutiae[i];
    mi = Minutia{};
    // The first integer on each minutia line, v[0], is not used.
    mi.x = static_cast<int16_t>(v[1]);
    mi.y = static_cast<int16_t>(v[2]);
    mi.angle = static_cast<int16_t>(v[3]);
    mi.type = static_cast<uint8_t>(v[4]);
    minutiaCount = i + 1;
  }
  if (!nextLine(host, handle, ignored) || !readInt(host, handle, &m) ||
      !nextLine(host, handle, ignored) || m < 0) {
    return 0;
  }
  if (!reserveSegments(m)) return 0;
  for (int k = 0; k < m; ++k) {
    int v[5];
    if (!readFive(host, handle, v)) return 0;
    // Each endpoint must be below n, so every stored segment refers to a minutia that was loaded.
    if (v[0] < 0 || v[0] >= n || v[1] < 0 || v[1] >= n) return 0;
    Segment& s = segments[k];
    s.a = static_cast<uint16_t>(v[0]);
    s.b = static_cast<uint16_t>(v[1]);
    s.angle = static_cast<int16_t>(v[2]);
    s.length = static_cast<int16_t>(v[3]);
    s.attribute = static_cast<uint8_t>(v[4]);
    segmentCount = k + 1;
  }
  return 1;
}

}  // namespace ridgel
