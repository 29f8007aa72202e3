// Small builders for template tests: a template from a list of minutiae and
// segments, hex byte strings, and serialising into a vector.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "features/template/rd_template.h"

namespace ridgel::test {

struct MinutiaSpec {
  int x, y, type, angle;
};

inline Minutia makeMinutia(int x, int y, int type, int angle) {
  Minutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.type = static_cast<uint8_t>(type);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

inline Segment makeSegment(int a, int b) {
  Segment s;
  s.a = static_cast<uint16_t>(a);
  s.b = static_cast<uint16_t>(b);
  return s;
}

// A heap template holding the given minutiae and segments (segment geometry
// computed by calculaSegmento, attribute 63).
inline std::unique_ptr<RdTemplate> makeTemplate(std::initializer_list<MinutiaSpec> minutiae,
                                                std::initializer_list<std::pair<int, int>> segments = {}) {
  auto t = std::make_unique<RdTemplate>(0, 0);
  for (const MinutiaSpec& m : minutiae) t->adicionaMinuciaExata(makeMinutia(m.x, m.y, m.type, m.angle));
  for (const auto& s : segments) {
    Segment seg = makeSegment(s.first, s.second);
    seg.attribute = kSegmentAttributeUnknown;
    t->adicionaSegmento(seg);
    t->calculaSegmento(t->segmentCount - 1);
  }
  return t;
}

// "a7 ff 01" -> bytes.
inline std::vector<uint8_t> hexBytes(const std::string& hex) {
  std::vector<uint8_t> out;
  int nibbles = 0, value = 0;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<uint8_t>(value));
      nibbles = value = 0;
    }
  }
  return out;
}

// Serialises t in internal format `code` into a vector (empty on failure).
inline std::vector<uint8_t> serialize(const RdTemplate& t, int code, int capacity = 1 << 20) {
  std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
  int size = capacity;
  if (t.serializaFormato(buffer.data(), &size, code) == nullptr) return {};
  buffer.resize(static_cast<size_t>(size));
  return buffer;
}

// Reads bytes (bounded by the vector) into t; true on success.
inline bool deserialize(RdTemplate& t, const std::vector<uint8_t>& bytes) {
  return t.deserializeBounded(ByteView(bytes.data(), bytes.size())) != nullptr;
}

}  // namespace ridgel::test
