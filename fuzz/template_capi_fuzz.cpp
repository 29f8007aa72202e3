// Fuzz target: the C API's length-less template entries (RdConvertTemplate
// to every public format, RdVerify both ways, RdIdentifyPrepare and
// RdIdentify both ways). The input is placed right before an unreadable
// page, so any read past it faults.
//
// A length-less reader may read what the record's own header declares, so
// inputs that are not a complete record are skipped: the input is checked
// twice, padded once with 0x00 and once with 0x7F bytes; when a format's
// recognition or declared length differs between the two, or declares more
// than the input holds, the bytes past the input would matter and the input
// is not one a caller may pass. Inputs below 8 bytes are skipped too: no
// format's record is shorter, and a recogniser may look at the first bytes
// before it can tell.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "fuzz_limits.h"
#include "ridgel/ridgel.h"

namespace {

using ridgel::ByteView;
using ridgel::RdTemplate;

// Covers the length-less view of every format that reads a long header
// (format 3 declares at most about 925 KB).
constexpr size_t kPaddedSize = 1024 * 1024;
// No format's record is shorter (format 2's header).
constexpr size_t kShortestRecord = 8;

struct Padded {
  std::vector<uint8_t> bytes;
  explicit Padded(uint8_t fill) : bytes(kPaddedSize, fill) {}
};

// The input followed by an unreadable page.
class GuardedBuffer {
 public:
  GuardedBuffer() {
    page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    readable_ = (ridgel::fuzz::kMaxInput + page_ - 1) / page_ * page_;
    void* p = ::mmap(nullptr, readable_ + page_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(p);
    if (::mprotect(base_ + readable_, page_, PROT_NONE) != 0) std::abort();
  }
  // Copies the input so that its last byte is the last readable byte.
  const uint8_t* place(const uint8_t* data, size_t size) {
    uint8_t* start = base_ + readable_ - size;
    if (size != 0) std::memcpy(start, data, size);
    return start;
  }

 private:
  size_t page_ = 0;
  size_t readable_ = 0;
  uint8_t* base_ = nullptr;
};

// Both paddings agree for every format, and every declared record lies
// inside the input.
bool completeRecord(const uint8_t* data, size_t size) {
  if (size < kShortestRecord) return false;
  static Padded zeros(0x00);
  static Padded sevens(0x7F);
  std::memcpy(zeros.bytes.data(), data, size);
  std::memcpy(sevens.bytes.data(), data, size);
  bool complete = true;
  for (int i = 0; complete && ridgel::listaSerializadores[i] != nullptr; ++i) {
    const ridgel::SerializadorTemplate* s = ridgel::listaSerializadores[i];
    const size_t viewSize = s->maxRecordLength() < kPaddedSize ? s->maxRecordLength() : kPaddedSize;
    const ByteView a(zeros.bytes.data(), viewSize);
    const ByteView b(sevens.bytes.data(), viewSize);
    const bool recognisedA = s->reconhece(a);
    if (recognisedA != s->reconhece(b)) {
      complete = false;
    } else if (recognisedA) {
      const size_t declared = s->declaredLength(a);
      complete = declared == s->declaredLength(b) && declared <= size;
    }
  }
  std::memset(zeros.bytes.data(), 0x00, size);
  std::memset(sevens.bytes.data(), 0x7F, size);
  return complete;
}

// A fixed template every context accepts, in format 1.
std::vector<uint8_t> validTemplate() {
  RdTemplate t(0, 0);
  for (int i = 0; i < 30; ++i) {
    ridgel::Minutia m;
    m.x = static_cast<int16_t>(60 + (i * 37) % 360);
    m.y = static_cast<int16_t>(50 + (i * 53) % 380);
    m.type = static_cast<uint8_t>(1 + i % 2);
    m.angle = static_cast<int16_t>((i * 47) % 360);
    t.adicionaMinuciaExata(m);
  }
  t.geraSegmentosPadrao();
  std::vector<uint8_t> out(4096);
  int size = static_cast<int>(out.size());
  if (t.serializaFormato(out.data(), &size, ridgel::kFormat1) == nullptr) std::abort();
  out.resize(static_cast<size_t>(size));
  return out;
}

const int kPublicFormats[] = {RD_TEMPLATE_DEFAULT, RD_TEMPLATE_FORMAT1, RD_TEMPLATE_FORMAT2,
                              RD_TEMPLATE_FORMAT3, RD_TEMPLATE_CLASSIC, RD_TEMPLATE_ISO,
                              RD_TEMPLATE_ANSI};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  static GuardedBuffer guarded;
  static const std::vector<uint8_t> valid = validTemplate();
  static const bool initialized = RdInitialize() == RD_OK;
  if (!initialized) std::abort();
  static std::vector<uint8_t> output(ridgel::fuzz::kOutputCapacity);

  if (!completeRecord(data, size)) return 0;
  const uint8_t* input = guarded.place(data, size);

  for (int format : kPublicFormats) {
    int capacity = static_cast<int>(output.size());
    const int rc = RdConvertTemplate(input, output.data(), &capacity, 0, format);
    if (rc == RD_OK && (capacity <= 0 || static_cast<size_t>(capacity) > output.size())) {
      std::abort();
    }
  }
  int score = 0;
  RdVerify(input, valid.data(), &score, 0);
  RdVerify(valid.data(), input, &score, 0);
  if (RdIdentifyPrepare(input, 0) == RD_OK) RdIdentify(valid.data(), &score, 0);
  if (RdIdentifyPrepare(valid.data(), 0) == RD_OK) RdIdentify(input, &score, 0);
  return 0;
}
