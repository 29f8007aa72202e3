// The PNN set end to end with NBIS's PNN transform and a small synthetic
// prototype set: the PNN features PCASYS computed for three DB1_B prints
// (a right loop, a left loop and a whorl) as the prototypes. Each of those
// prints is then classified by its own prototype.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nbis/pcasys/canvas.h"
#include "nbis/pcasys/pcasys_init.h"
#include "nbis/pcasys/pcasys_lib.h"
#include "support/pcasys_file_fixtures.h"
#include "support/pcasys_ref.h"
#include "support/pgm.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

TEST(PcasysPnnRoad, PrintsFallInTheClassOfTheirOwnPrototype) {
  RIDGEL_REQUIRE_DATA(ref, "pcasys-ref");
  const std::string ids[] = {"101_1", "102_1", "108_1"};
  const int classes[] = {2, 1, 5};  // R, L, W in "ALRSTW"
  std::vector<std::vector<float>> protos;
  for (const auto& id : ids) {
    const auto fv = test::pcasys::readArray(ref + "/db1b/" + id + "/fv.txt", "fv_pnn");
    ASSERT_TRUE(fv.has_value()) << id;
    protos.push_back(fv->values);
  }
  const std::string folder = ::testing::TempDir() + "pnn_road/";
  std::filesystem::create_directories(folder);
  writeFile(folder + "profvs.bin", binaryMatrixOf(protos));
  writeFile(folder + "procls.asc", "three prototypes\nc a\n3 1 6 A L R S T W\n2 1 5\n");
  std::ifstream tmat(ref + "/weights/pnn/pnn_tmat.bin", std::ios::binary);
  writeFile(folder + "pnn_tmat.bin", std::string((std::istreambuf_iterator<char>(tmat)),
                                                 std::istreambuf_iterator<char>()));

  PcasysParms parms = pcasys_default_parms(folder);
  parms.pnn_nprotos_use = 3;
  PcasysWeights weights;
  ASSERT_EQ(0, pcasys_init(parms, &weights));
  EXPECT_EQ(64, weights.tmat.rows);
  EXPECT_EQ(3, weights.protos.rows);
  for (size_t k = 0; k < 3; ++k) {
    const auto image = test::readPgm(test::pcasys::inputImagePath(ref, "db1b", ids[k]));
    ASSERT_TRUE(image.has_value()) << ids[k];
    std::vector<uint8_t> canvas(512 * 480);
    centreOnCanvas(image->pixels.data(), image->width, image->height, canvas.data(), 512, 480);
    const NetworkResult r = classifyCanvas(weights, canvas.data(), 512, 480);
    EXPECT_EQ(classes[k], r.classIndex) << ids[k];
    EXPECT_GT(r.confidence, 0.5f) << ids[k];
  }
  // The library's own set needs all 24300 prototypes: three are too few.
  EXPECT_EQ(-1, pcasys_lib_init(folder.c_str()));
}

}  // namespace
}  // namespace ridgel::nbis
