// Helpers for the ISO/ANSI finger record tests: templates filled record by
// record (no merging of equal minutiae, no segment geometry) and writing a
// template in a format.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel::test::finger {

using test::hexBytes;

struct RecordMinutiaSpec {
  int x;
  int y;
  int type;
  int angle;
};

// A template holding the given minutiae and segments (pairs of indices).
inline std::unique_ptr<RdTemplate> makeTemplate(const std::vector<RecordMinutiaSpec>& minutiae,
                                                const std::vector<std::pair<int, int>>& segments,
                                                int width, int height, int quality) {
  auto t = std::make_unique<RdTemplate>(static_cast<int>(minutiae.size()) + 1,
                                        static_cast<int>(segments.size()) + 1);
  t->minutiaCount = static_cast<int>(minutiae.size());
  for (size_t i = 0; i < minutiae.size(); ++i) {
    Minutia& m = t->minutiae[i];
    m.x = static_cast<int16_t>(minutiae[i].x);
    m.y = static_cast<int16_t>(minutiae[i].y);
    m.type = static_cast<uint8_t>(minutiae[i].type);
    m.angle = static_cast<int16_t>(minutiae[i].angle);
  }
  t->segmentCount = static_cast<int>(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    t->segments[i].a = static_cast<uint16_t>(segments[i].first);
    t->segments[i].b = static_cast<uint16_t>(segments[i].second);
  }
  t->width = width;
  t->height = height;
  t->quality = static_cast<uint8_t>(quality);
  return t;
}

// The template of the worked examples: (100,120,ending,30) and
// (140,90,bifurcation,200), segment 0-1, 300 x 400, quality unknown.
inline std::unique_ptr<RdTemplate> workedExampleTemplate() {
  return makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}}, 300, 400, 255);
}

// Bytes of a template written in format `code`; empty when the writer fails.
inline std::vector<uint8_t> writeFormat(const RdTemplate& t, int code,
                                        int capacity = 1 << 20) {
  std::vector<uint8_t> out(static_cast<size_t>(capacity));
  int size = capacity;
  unsigned char* end = t.serializaFormato(out.data(), &size, code);
  if (end == nullptr) return {};
  EXPECT_EQ(end, out.data() + size);
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace ridgel::test::finger
