// Fuzz target: enrollment of hostile samples.
//
// Two roads, chosen by the first byte:
//  - the C API: RdStartEnroll, then one RdEnroll per sample on a context of
//    its own, with hostile sizes, resolutions and pixels;
//  - the enrollment set itself, which takes a format 1 template with each
//    sample: hostile template bytes (or a real template with bytes
//    overwritten) with or without an image, consolidated after every sample
//    from the second on.
//
// Input layout (a read past the end gives zeros):
//   u8  header: bits 0-2 samples - 1, bit 3 enrollment-set road,
//       bits 4-7 output format (index into kFormats)
//   u8  capacity: below 16 the output buffer holds 7 x that many bytes,
//       otherwise kOutputCapacity
//   per sample:
//     i16le width, i16le height (each taken modulo 129, sign kept)
//     i16le resolution
//     image; on the enrollment-set road a source byte of 0xFE stands for
//       no image
//     enrollment-set road only: i8 quality, then the template
// image: u8 source, taken modulo 4: 0 raw bytes from the input, 1 one grey
//   value, 2 a region of a real print (3 bytes: impression, left, top), 3
//   such a region with pixels changed (u8 count, then per change u8 gap and
//   u8 value added); 0xFF gives a null pointer. The pixel buffer is
//   allocated with exactly width x height bytes, so any read past it is seen.
// template: u8 source; even: u16le length (at most 4096) then that many
//   bytes; odd: the sample's image extracted in format 1, then u8 count
//   (modulo 16) of (u16le offset, u8 value) overwrites.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "features/template/rd_template.h"
#include "frontend/context/context_table.h"
#include "frontend/context/ridgel_context.h"
#include "fuzz_limits.h"
#include "matching/enrollment/enrollment_set.h"
#include "matching/enrollment/graph/graph_layouts.h"
#include "ridgel/ridgel.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace {

using ridgel::ByteReader;

constexpr int kSideModulus = 129;
constexpr int kOutputCapacity = 20000;
constexpr int kSmallCapacityStep = 7;
constexpr int kSmallCapacitySelectors = 16;
constexpr uint8_t kSentinel = 0xEE;
constexpr size_t kMaxTemplateBytes = 4096;
constexpr int kMaxOverwrites = 16;
constexpr uint8_t kNullImage = 0xFF;
constexpr uint8_t kNoImage = 0xFE;

// Public codes and a few that no format has.
constexpr int kFormats[16] = {RD_TEMPLATE_DEFAULT, RD_TEMPLATE_FORMAT1, RD_TEMPLATE_FORMAT2,
                              RD_TEMPLATE_FORMAT3, RD_TEMPLATE_CLASSIC, RD_TEMPLATE_ISO,
                              RD_TEMPLATE_ANSI, RD_TEMPLATE_FORMAT1, RD_TEMPLATE_ISO,
                              RD_TEMPLATE_FORMAT2, 4, -1, 99, 202, 1000, RD_TEMPLATE_DEFAULT};

// The codes RdEnroll may answer.
bool enrollCode(int rc) {
  switch (rc) {
    case RD_ENROLL_NOT_READY:
    case RD_ENROLL_LOW:
    case RD_ENROLL_GOOD:
    case RD_ENROLL_VERY_GOOD:
    case RD_ENROLL_MAX_SAMPLES:
    case RD_ERROR_INVALID_ARGUMENT:
    case RD_ERROR_EXTRACTION:
    case RD_ERROR_UNEXPECTED:
    case RD_ERROR_BUFFER_TOO_SMALL:
    case RD_ERROR_LOW_QUALITY:
    case RD_ERROR_UNSUPPORTED_FORMAT:
      return true;
    default:
      return false;
  }
}

int side(ByteReader& in) { return in.i16le() % kSideModulus; }

size_t pixelCount(int width, int height) {
  return width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
}

// Impressions of one real finger (FVC2002 DB1_B 101_1..101_4) from the shared
// data folder; empty when it is absent, and regions then come out grey.
const std::vector<ridgel::test::PgmImage>& realPrints() {
  static const std::vector<ridgel::test::PgmImage> prints = [] {
    std::vector<ridgel::test::PgmImage> loaded;
    for (const char* name : {"101_1", "101_2", "101_3", "101_4"}) {
      const std::string path = ridgel::test::dataPath(std::string("fvc2002/DB1_B/") + name + ".pgm");
      if (path.empty()) continue;
      auto image = ridgel::test::readPgm(path);
      if (image && image->width > 0 && image->height > 0) loaded.push_back(std::move(*image));
    }
    return loaded;
  }();
  return prints;
}

// A region of a real print: impression, then left and top edges in steps
// of 2 pixels; the region wraps round the print's edges.
void copyRealRegion(ByteReader& in, uint8_t* pixels, int width, int height) {
  const auto& prints = realPrints();
  const uint8_t which = in.u8();
  const int left = 2 * in.u8();
  const int top = 2 * in.u8();
  if (prints.empty()) {
    std::memset(pixels, 128, pixelCount(width, height));
    return;
  }
  const auto& print = prints[which % prints.size()];
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = print.pixels.data() + size_t((top + y) % print.height) * size_t(print.width);
    for (int x = 0; x < width; ++x) {
      pixels[size_t(y) * size_t(width) + size_t(x)] = row[(left + x) % print.width];
    }
  }
}

// Pixels of exactly width x height bytes; null for the null source.
struct Image {
  std::unique_ptr<uint8_t[]> pixels;
  bool null = false;
  const uint8_t* data() const { return null ? nullptr : pixels.get(); }
};

Image readImage(ByteReader& in, uint8_t source, int width, int height) {
  Image image;
  const size_t count = pixelCount(width, height);
  image.pixels.reset(new uint8_t[count]);
  uint8_t* p = image.pixels.get();
  switch (source % 4) {
    case 0:
      for (size_t i = 0; i < count; ++i) p[i] = in.u8();
      break;
    case 1:
      std::memset(p, in.u8(), count);
      break;
    case 2:
      copyRealRegion(in, p, width, height);
      break;
    default: {
      // A real region with up to 255 pixels changed: (gap, added value) pairs.
      copyRealRegion(in, p, width, height);
      const int changes = in.u8();
      size_t at = 0;
      for (int k = 0; k < changes; ++k) {
        at += in.u8();
        const uint8_t added = in.u8();
        if (at < count) p[at] = uint8_t(p[at] + added);
      }
      break;
    }
  }
  image.null = source == kNullImage;
  return image;
}

// A template written by the library must read back from exactly its bytes.
void checkReadsBack(const uint8_t* bytes, size_t size) {
  static ridgel::RdTemplate t;
  if (size == 0 || t.deserializeBounded(ridgel::ByteView(bytes, size)) == nullptr) std::abort();
}

// The output buffer: exactly `capacity` bytes, filled with the sentinel.
struct Output {
  explicit Output(int capacity) : bytes(new uint8_t[size_t(capacity)]), capacity(capacity) {
    std::memset(bytes.get(), kSentinel, size_t(capacity));
  }
  bool untouched() const {
    return std::all_of(bytes.get(), bytes.get() + capacity, [](uint8_t b) { return b == kSentinel; });
  }
  std::unique_ptr<uint8_t[]> bytes;
  int capacity;
};

const ridgel::GeometryTables* tables() {
  static ridgel::GeometryTables* built = [] {
    ridgel::GeometryTables* t = nullptr;
    if (!ridgel::buildGeometryTables(&t)) std::abort();
    return t;
  }();
  return built;
}

int contextId() {
  static const int id = [] {
    if (RdInitialize() != RD_OK) std::abort();
    int created = -1;
    if (RdCreateContext(&created) != RD_OK) std::abort();
    return created;
  }();
  return id;
}

// Samples the context's enrollment holds.
int samplesHeld(int context) {
  const ridgel::ContextLock lock(ridgel::contextTable(), context);
  return static_cast<const ridgel::RidgelContext*>(lock.get())->enrollmentSet().sampleCount();
}

void enrollThroughApi(ByteReader& in, int samples, int format, int capacity) {
  const int context = contextId();
  if (RdStartEnroll(context) != RD_OK) std::abort();
  for (int s = 0; s < samples; ++s) {
    const int width = side(in);
    const int height = side(in);
    const int res = in.i16le();
    const Image image = readImage(in, in.u8(), width, height);
    Output out(capacity);
    int size = capacity;
    constexpr int kUnset = -12345;
    int quality = kUnset;
    const int before = samplesHeld(context);
    const int rc = RdEnroll(image.data(), width, height, res, out.bytes.get(), &size, &quality,
                            format, context);
    const int held = samplesHeld(context);
    if (!enrollCode(rc) || rc == RD_ENROLL_MAX_SAMPLES) std::abort();  // never 20 samples here
    if (held != before && held != before + 1) std::abort();
    const bool taken = held == before + 1;
    // A call that answers an error keeps no sample, also when it is refused
    // after the sample was taken (a buffer too small, say); an accepted one
    // answers a class.
    if (taken != (rc >= 0)) std::abort();
    const bool written = size != capacity || !out.untouched();
    // The first two samples answer 0 and write nothing.
    if (taken && held <= 2 && (rc != RD_ENROLL_NOT_READY || written || quality != kUnset)) {
      std::abort();
    }
    if (written) {
      if (rc < 0 || size <= 0 || size > capacity) std::abort();
      checkReadsBack(out.bytes.get(), size_t(size));
      if (quality < 0 || quality > 255) std::abort();
    }
    if (rc > RD_ENROLL_NOT_READY && !written) std::abort();
  }
  RdStartEnroll(context);
}

std::vector<uint8_t> readTemplate(ByteReader& in, const Image& image, int width, int height,
                                  int res) {
  std::vector<uint8_t> bytes;
  if (in.u8() % 2 == 0) {
    const size_t length = std::min<size_t>(in.u16le(), kMaxTemplateBytes);
    for (size_t i = 0; i < length && in.remaining() > 0; ++i) bytes.push_back(in.u8());
    return bytes;
  }
  bytes.assign(kOutputCapacity, 0);
  int size = kOutputCapacity;
  if (image.data() == nullptr ||
      RdExtractEx(image.data(), width, height, res, bytes.data(), &size, contextId(),
                  RD_TEMPLATE_FORMAT1) < 0) {
    size = 0;
  }
  bytes.resize(size_t(size));
  const int overwrites = in.u8() % kMaxOverwrites;
  for (int k = 0; k < overwrites && !bytes.empty(); ++k) {
    const size_t at = in.u16le() % bytes.size();
    bytes[at] = in.u8();
  }
  return bytes;
}

void enrollThroughSet(ByteReader& in, int samples, int capacity) {
  static ridgel::EnrollmentSet set;
  set.reset();
  for (int s = 0; s < samples; ++s) {
    const int width = side(in);
    const int height = side(in);
    const int res = in.i16le();
    const uint8_t source = in.u8();
    const Image image = source == kNoImage ? Image{nullptr, true}
                                           : readImage(in, source, width, height);
    const int quality = in.i8();
    const std::vector<uint8_t> tpt = readTemplate(in, image, width, height, res);
    const int before = set.sampleCount();
    const int added = set.addSample(image.data(), width, height, res, tpt.data(), tpt.size(), quality);
    if (added != 0 && added != -1) std::abort();
    if (set.sampleCount() != before + (added == 0 ? 1 : 0)) std::abort();
    if (set.sampleCount() < 2) continue;

    Output out(capacity);
    int32_t length = capacity;
    int32_t coverage = -1, merged = -1;
    const int r = set.consolidate(out.bytes.get(), &length, &coverage, &merged);
    if (r >= 3) {
      if (r > set.sampleCount() || length <= 0 || length > capacity || coverage < 0 || merged < 0) {
        std::abort();
      }
      ridgel::MinutiaGraph* back = nullptr;
      if (ridgel::readGraphTemplateV1(&back, out.bytes.get(), size_t(length), tables()) != 1) {
        std::abort();
      }
      ridgel::freeMinutiaGraph(back);
      checkReadsBack(out.bytes.get(), size_t(length));
    } else if (r == -1 || r == -2 || r == -3) {
      if (length != capacity || !out.untouched()) std::abort();
    } else {
      std::abort();
    }
  }
  set.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ridgel::fuzz::kMaxInput) return 0;
  ByteReader in(data, size);
  const uint8_t header = in.u8();
  const uint8_t capacitySelector = in.u8();
  const int samples = 1 + (header & 7);
  const int format = kFormats[header >> 4];
  const int capacity = capacitySelector < kSmallCapacitySelectors
                           ? capacitySelector * kSmallCapacityStep
                           : kOutputCapacity;
  if ((header & 8) == 0) {
    enrollThroughApi(in, samples, format, capacity);
  } else {
    enrollThroughSet(in, samples, capacity);
  }
  return 0;
}
