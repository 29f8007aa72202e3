// The serializer registry: order, lookups by code and by buffer, and the map
// from public to internal format codes.
#include "features/formats/serializer_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

TEST(SerializerRegistry, SevenSerializersInWalkingOrder) {
  // The array order differs from numeric order: 200 and 201 come before 99 and 100.
  const int expected[] = {1, 2, 3, 200, 201, 99, 100};
  for (int i = 0; i < kSerializerCount; ++i) {
    ASSERT_NE(listaSerializadores[i], nullptr);
    EXPECT_EQ(listaSerializadores[i]->codigoFormato(), expected[i]);
  }
  // A null entry ends the array, one past kSerializerCount.
  EXPECT_EQ(listaSerializadores[kSerializerCount], nullptr);
}

TEST(SerializerRegistry, LookupByCode) {
  for (int code : {1, 2, 3, 99, 100, 200, 201}) {
    ASSERT_NE(serializadorPorCodigo(code), nullptr) << code;
    EXPECT_EQ(serializadorPorCodigo(code)->codigoFormato(), code);
  }
  // Codes with no registered serializer return null.
  for (int code : {0, 7, -1, 101, 202}) EXPECT_EQ(serializadorPorCodigo(code), nullptr) << code;
}

TEST(SerializerRegistry, LookupByBufferPrefix) {
  struct Case {
    const char* hex;
    int code;  // 0: no serializer
  };
  // A buffer is recognised only with the leading bytes a7 ff and a version byte of 1, 2 or 3.
  // Version 5, altered magic bytes, a two-byte buffer and an empty buffer all give null.
  const Case cases[] = {
      {"a7 ff 01 00 00 00 00 00", 1}, {"a7 ff 02 00 00 00 00 00", 2},
      {"a7 ff 03 00 00 00 00 00", 3}, {"a7 ff 05 00 00 00 00 00", 0},
      {"a7 00 01 00 00 00 00 00", 0}, {"00 ff 01 00 00 00 00 00", 0},
      {"a7 ff", 0},                   {"", 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = test::hexBytes(c.hex);
    const SerializadorTemplate* s = serializadorPorBuffer(ByteView(bytes.data(), bytes.size()));
    if (c.code == 0) {
      EXPECT_EQ(s, nullptr) << c.hex;
    } else {
      ASSERT_NE(s, nullptr) << c.hex;
      EXPECT_EQ(s->codigoFormato(), c.code) << c.hex;
    }
  }
}

TEST(SerializerRegistry, RecordLengthAndClassByBuffer) {
  auto t = test::makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  t->fingerprintClass = kClassRightLoop;
  // Record sizes for the two-minutia, one-segment template: 22 bytes for format 1, 14 for format 2
  // and 36 (13 + 18 + 5) for format 3.
  const int lengths[] = {22, 14, 13 + 18 + 5};
  const int codes[] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> bytes = test::serialize(*t, codes[i]);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(lengths[i]));
    ByteView view(bytes.data(), bytes.size());
    EXPECT_EQ(tamanhoRegistroPorBuffer(view), lengths[i]);
    // Format 3 stores a class byte but does not report it.
    EXPECT_EQ(classeImpressaoPorBuffer(view), kClassUnknown);
  }
  // Bytes with an unknown version give length 0.
  std::vector<uint8_t> unknown = test::hexBytes("a7 ff 05 00");
  EXPECT_EQ(tamanhoRegistroPorBuffer(ByteView(unknown.data(), unknown.size())), 0);
}

TEST(SerializerRegistry, PublicToInternalFormatCodes) {
  // Public codes 0 and 1 both map to 1, and 100 maps to 99. Codes 2, 3, 200 and 201 map to
  // themselves, and every other code gives -1.
  const int pairs[][2] = {{0, 1},     {1, 1},     {2, 2},   {3, 3},   {100, 99},
                          {200, 200}, {201, 201}, {4, -1},  {5, -1},  {99, -1},
                          {-1, -1},   {101, -1},  {202, -1}};
  for (const auto& p : pairs) EXPECT_EQ(internalFormatCode(p[0]), p[1]) << p[0];
}

}  // namespace
}  // namespace ridgel
