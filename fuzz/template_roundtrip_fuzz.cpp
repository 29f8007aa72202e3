// Fuzz target: write then read. Whatever the registry reads must be written
// in every format without a fault; every record a writer emits must be read
// back by the same format (into a template whose bounds admit its
// coordinates); a writer given one byte less than its record must refuse
// without writing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "fuzz_limits.h"

namespace {

using ridgel::ByteView;
using ridgel::RdTemplate;

[[noreturn]] void fail(const char* what, int code) {
  std::fprintf(stderr, "round trip fault: %s (format %d)\n", what, code);
  std::abort();
}

void roundTrip(const RdTemplate& t, const ridgel::SerializadorTemplate* s,
               std::vector<uint8_t>& output) {
  const int code = s->codigoFormato();
  int size = static_cast<int>(output.size());
  unsigned char* end = t.serializaFormato(output.data(), &size, code);
  // The measure tells a refusal from a buffer too small: a template the
  // writer refuses with this buffer is unstorable or needs more room.
  const size_t required = t.requiredLength(code);
  if (end == nullptr) {
    if (required != 0 && required <= output.size()) fail("measured as fitting but refused", code);
    return;
  }
  if (size <= 0 || static_cast<size_t>(size) > output.size() || end != output.data() + size) {
    fail("writer reports a wrong length", code);
  }
  // Format 2 shrinks to the buffer: its measure is its smallest record.
  if (required == 0 || required > static_cast<size_t>(size) ||
      (code != ridgel::kFormat2 && required != static_cast<size_t>(size))) {
    fail("measure disagrees with the record written", code);
  }

  // The record in a block of exactly its size, read back by its own format.
  const size_t length = static_cast<size_t>(size);
  std::unique_ptr<uint8_t[]> record(new uint8_t[length]);
  std::copy(output.data(), output.data() + length, record.get());
  // Coordinate bounds that admit every minutia of t: which coordinates a
  // reader accepts is the reading context's choice, not the record's.
  static RdTemplate back;
  back.limpa();
  back.limits.maxX = t.limits.maxX;
  back.limits.maxY = t.limits.maxY;
  for (int i = 0; i < t.minutiaCount; ++i) {
    if (t.minutiae[i].x >= back.limits.maxX) back.limits.maxX = t.minutiae[i].x + 1;
    if (t.minutiae[i].y >= back.limits.maxY) back.limits.maxY = t.minutiae[i].y + 1;
  }
  const unsigned char* readEnd = s->deserializa(&back, ByteView(record.get(), length));
  if (readEnd == nullptr) fail("record written but not read back", code);
  if (readEnd > record.get() + length) fail("read past the record", code);

  // One byte short: refused, nothing written, size unchanged. Format 2
  // shrinks itself to the buffer instead.
  if (code == ridgel::kFormat2) return;
  std::unique_ptr<uint8_t[]> shortBuffer(new uint8_t[length - 1 ? length - 1 : 1]);
  int shortSize = static_cast<int>(length - 1);
  if (t.serializaFormato(shortBuffer.get(), &shortSize, code) != nullptr ||
      shortSize != static_cast<int>(length - 1)) {
    fail("writer accepted a buffer below its record", code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  static std::vector<uint8_t> output(ridgel::fuzz::kOutputCapacity);
  // Reused, as the matcher's work templates are; the coordinate bounds a
  // reader raised are put back so that every input starts alike.
  static RdTemplate t;
  static const ridgel::TemplateLimits initial = t.limits;
  t.limits.maxX = initial.maxX;
  t.limits.maxY = initial.maxY;
  if (t.deserializeBounded(ByteView(data, size)) == nullptr) return 0;
  for (int i = 0; ridgel::listaSerializadores[i] != nullptr; ++i) {
    roundTrip(t, ridgel::listaSerializadores[i], output);
  }
  return 0;
}
