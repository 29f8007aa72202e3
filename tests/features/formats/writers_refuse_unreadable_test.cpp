// Every writer that stores segments or checked angles refuses, with
// requiredLength 0 and nothing written, a template whose record its own
// reader would refuse; the sound template is written and read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/formats/serializer_registry.h"
#include "features/template/rd_template.h"
#include "support/template_fixtures.h"

namespace ridgel {
namespace {

using test::makeTemplate;
using test::serialize;

// Two minutiae, one segment, and for format 3 two points and a polyline.
std::unique_ptr<RdTemplate> soundTemplate() {
  auto t = makeTemplate({{100, 120, 1, 30}, {140, 90, 2, 200}}, {{0, 1}});
  t->pointCount = 2;
  t->points()[0] = {1, 1};
  t->points()[1] = {5, 1};
  t->polylineCount = 1;
  t->polylines()[0] = {0, 1};
  return t;
}

bool readsBack(int code, const std::vector<uint8_t>& record) {
  RdTemplate back;
  return serializadorPorCodigo(code)->deserializa(&back, ByteView(record.data(), record.size())) !=
         nullptr;
}

TEST(TemplateWriters, RefuseWhatTheirReadersRefuse) {
  const struct {
    const char* name;
    std::function<void(RdTemplate&)> damage;
    std::vector<int> refusingFormats;
  } cases[] = {
      {"segment joins a minutia the template does not hold",
       [](RdTemplate& t) { t.segments[0].b = 2; },
       {kFormat1, kFormat3, kFormatClassic, kFormatRawDump}},
      {"minutia angle 361", [](RdTemplate& t) { t.minutiae[1].angle = 361; },
       {kFormat1, kFormat3, kFormatClassic}},
      {"negative minutia angle", [](RdTemplate& t) { t.minutiae[0].angle = -1; },
       {kFormat1, kFormat3, kFormatClassic}},
      {"polyline ends past the points", [](RdTemplate& t) { t.polylines()[0].last = 2; },
       {kFormat3}},
      {"polyline first after last", [](RdTemplate& t) { t.polylines()[0] = {1, 0}; },
       {kFormat3}},
  };
  for (const auto& c : cases) {
    for (int code : c.refusingFormats) {
      SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(code));
      auto t = soundTemplate();
      const std::vector<uint8_t> sound = serialize(*t, code);
      ASSERT_FALSE(sound.empty());
      EXPECT_EQ(t->requiredLength(code), sound.size());
      EXPECT_TRUE(readsBack(code, sound));

      c.damage(*t);
      EXPECT_EQ(t->requiredLength(code), 0u);
      EXPECT_TRUE(serialize(*t, code).empty());
    }
  }
}

}  // namespace
}  // namespace ridgel
