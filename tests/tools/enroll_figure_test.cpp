// ridgel-eval enroll's figure for references enrolled from more than three
// impressions: its "mean genuine score" equals the one computed here from
// the templates RdEnroll writes, each call given a whole buffer of its own.
// On a synthetic set always, and on FVC2002 DB1_B when the data is at hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/grey_image.h"
#include "common/sample_files.h"
#include "ridgel/ridgel.h"
#include "support/temp_folder.h"
#include "support/test_data.h"
#include "synthetic/synthetic_set.h"

namespace ridgel::tools {
namespace {

constexpr int kSamples = 5;
constexpr int kCapacity = 64 * 1024;
constexpr int kResolution = 500;

using Bytes = std::vector<unsigned char>;

// The template the last RdEnroll call that wrote one gave, followed by
// zeros; empty when none wrote one of class RD_ENROLL_LOW or better.
Bytes enrolledReference(const std::vector<GreyImage>& images) {
  RdStartEnroll(0);
  Bytes last;
  int lastClass = RD_ENROLL_NOT_READY;
  for (const GreyImage& image : images) {
    Bytes t(kCapacity, 0);
    int size = kCapacity;
    int quality = 0;
    const int result = RdEnroll(image.pixels.data(), image.width, image.height, kResolution, t.data(), &size,
                                &quality, RD_TEMPLATE_FORMAT1, 0);
    if (result < 0 || size >= kCapacity) continue;
    t.resize(static_cast<std::size_t>(size) + kCapacity, 0);
    last = std::move(t);
    lastClass = result;
  }
  return lastClass >= RD_ENROLL_LOW ? last : Bytes();
}

Bytes extracted(const GreyImage& image) {
  Bytes t(2 * kCapacity, 0);
  int size = kCapacity;
  if (RdExtract(image.pixels.data(), image.width, image.height, kResolution, t.data(), &size, 0) < 0) return {};
  return t;
}

// The mean score of every later impression against its finger's enrolled
// reference, as the tool prints it; a missing template scores 0.
std::string expectedMeanGenuineScore(const std::string& folder) {
  std::vector<SampleFile> files;
  std::string error;
  EXPECT_TRUE(listSampleFiles(folder, {"pgm", "bmp"}, &files, &error)) << error;
  std::map<int, std::vector<GreyImage>> enrolled, probes;
  for (const SampleFile& f : files) {
    GreyImage image;
    EXPECT_TRUE(loadImageFile(f.path, &image, &error)) << error;
    (f.impression <= kSamples ? enrolled : probes)[f.finger].push_back(std::move(image));
  }
  double sum = 0;
  int count = 0;
  for (const auto& [finger, images] : probes) {
    const Bytes reference = enrolledReference(enrolled[finger]);
    for (const GreyImage& image : images) {
      const Bytes probe = extracted(image);
      int score = 0;
      if (!probe.empty() && !reference.empty() && RdVerify(probe.data(), reference.data(), &score, 0) < 0) {
        score = 0;
      }
      sum += score;
      ++count;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", count > 0 ? sum / count : 0.0);
  return text;
}

// The mean genuine score of the enrolled references as the tool prints it.
std::string toolMeanGenuineScore(const std::string& folder) {
  const std::string command =
      std::string("'") + RIDGEL_EVAL_TOOL + "' enroll '" + folder + "' --samples " + std::to_string(kSamples);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  std::smatch m;
  const std::regex row("enrolled 1\\.\\." + std::to_string(kSamples) + " .* mean genuine score ([0-9.]+)\n");
  if (status != 0 || !std::regex_search(out, m, row)) return "no figure (status " + std::to_string(status) + "): " + out;
  return m[1];
}

class EnrollFigure : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RD_OK, RdInitialize()); }
  void TearDown() override { RdFinalize(); }
};

TEST_F(EnrollFigure, MeanGenuineScoreIsThatOfWholeEnrolledTemplatesOnSyntheticPrints) {
  const test::TempFolder folder;
  synth::SetParams params;
  params.fingers = 4;
  params.impressions = 7;
  params.seed = 3;
  std::string error;
  ASSERT_TRUE(writeSyntheticSet(params, folder.path(), &error)) << error;
  EXPECT_EQ(expectedMeanGenuineScore(folder.path()), toolMeanGenuineScore(folder.path()));
}

TEST_F(EnrollFigure, MeanGenuineScoreIsThatOfWholeEnrolledTemplatesOnFvc2002Db1B) {
  RIDGEL_REQUIRE_DATA(folder, "fvc2002/DB1_B");
  EXPECT_EQ(expectedMeanGenuineScore(folder), toolMeanGenuineScore(folder));
}

}  // namespace
}  // namespace ridgel::tools
