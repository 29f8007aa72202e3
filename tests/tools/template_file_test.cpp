// Template files cut short: every format the library writes states its
// length in its header, and a file that ends before it is told apart from a
// whole one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/template_file.h"
#include "ridgel/ridgel.h"
#include "synthetic/impression.h"
#include "synthetic/master_print.h"
#include "synthetic/synthetic_set.h"

namespace ridgel::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

class TemplateFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RD_OK, RdInitialize()); }
  void TearDown() override { RdFinalize(); }
};

TEST_F(TemplateFile, EveryFormatCutShortIsToldApartFromWhole) {
  const synth::MasterPrint master = synth::makeMasterPrint(synth::MasterParams{}, synth::fingerSeed(5, 0));
  const synth::Impression print = synth::makeImpression(master, synth::ImpressionParams{}, synth::impressionSeed(5, 0, 0));
  for (const int format : {RD_TEMPLATE_FORMAT1, RD_TEMPLATE_FORMAT2, RD_TEMPLATE_FORMAT3, RD_TEMPLATE_CLASSIC,
                           RD_TEMPLATE_ISO, RD_TEMPLATE_ANSI}) {
    Bytes whole(64 * 1024);
    int size = static_cast<int>(whole.size());
    ASSERT_GE(RdExtractEx(print.image.pixels.data(), print.image.width, print.image.height, 500, whole.data(),
                          &size, 0, format),
              0)
        << format;
    whole.resize(static_cast<std::size_t>(size));
    EXPECT_FALSE(endsBeforeStatedLength(whole.data(), whole.size())) << format;
    // Cut anywhere: in the header, in the minutiae, by one byte.
    for (const std::size_t kept : {std::size_t{7}, std::size_t{20}, std::size_t{40}, whole.size() / 2,
                                   whole.size() - 1}) {
      EXPECT_TRUE(endsBeforeStatedLength(whole.data(), kept)) << "format " << format << ", " << kept << " of "
                                                             << whole.size() << " bytes";
    }
  }
}

TEST_F(TemplateFile, BytesOfNoFormatOrRefusedCountsAreNotJudged) {
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 't', 'e', 'm', 'p', 'l', 'a', 't', 'e'};
  EXPECT_FALSE(endsBeforeStatedLength(text.data(), text.size()));
  EXPECT_FALSE(endsBeforeStatedLength(text.data(), 0));
  // The start of a record's first bytes, which the zeros after it would complete.
  const Bytes start = {'F', 'M', 'R'};
  EXPECT_TRUE(endsBeforeStatedLength(start.data(), start.size()));
  // Format 1 with a negative segment count: the library refuses it whatever its length.
  const Bytes negative = {0xA7, 0xFF, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF};
  EXPECT_FALSE(endsBeforeStatedLength(negative.data(), negative.size()));
}

}  // namespace
}  // namespace ridgel::tools
