// The classifier's weight-file readers: NBIS's real files load, and every
// missing, short or malformed file is refused with -1 (no crash, no
// over-read), including through pcasys_init.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "nbis/pcasys/pcasys_init.h"
#include "nbis/pcasys/weight_files.h"
#include "support/pcasys_file_fixtures.h"
#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

// Pins the shapes of the real NBIS files: a 128 x 1680 MLP transform, a 64-row PNN transform, a
// 128-128-6 sinusoid network and 24300 PNN prototype classes.
TEST(PcasysWeightFiles, RealMlpAndPnnFilesLoad) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights");
  int rows = 0, cols = 0;
  ASSERT_EQ(0, matrix_read_dims(dir + "/mlp/mlp_tmat.bin", &rows, &cols));
  EXPECT_EQ(128, rows);
  EXPECT_EQ(1680, cols);
  ASSERT_EQ(0, matrix_read_dims(dir + "/pnn/pnn_tmat.bin", &rows, &cols));
  EXPECT_EQ(64, rows);

  MlpWeights w;
  ASSERT_EQ(0, readwts_np(dir + "/mlp/mlp_wts.bin", &w));
  EXPECT_EQ(128, w.ninps);
  EXPECT_EQ(128, w.nhids);
  EXPECT_EQ(6, w.nouts);
  EXPECT_EQ("sinusoid", w.acfunc_hids);
  EXPECT_EQ(size_t{128 * 128}, w.w1.size());
  EXPECT_EQ(size_t{6}, w.b2.size());

  ClassList classes;
  ASSERT_EQ(0, classes_read_subvector_ind(dir + "/pnn/procls.asc", 24300, &classes));
  ASSERT_EQ(6u, classes.names.size());
  EXPECT_EQ("A", classes.names[0]);
  EXPECT_EQ("W", classes.names[5]);
  int counts[6] = {};
  // Indexing counts by class value stays in bounds because the reader refuses any class index at
  // or above the class count, as the out-of-range cases below show.
  for (uint8_t c : classes.classes) ++counts[c];
  EXPECT_EQ(924, counts[0]);
  EXPECT_EQ(7294, counts[5]);

  PcasysWeights weights;
  ASSERT_EQ(0, pcasys_init(pcasys_default_parms_mlp(dir + "/mlp/"), &weights));
  EXPECT_EQ(128, weights.tmat.rows);
  EXPECT_EQ(kTransformColumns, weights.tmat.cols);
}

// As the expected values show, binaryMatrix(3, 4) stores 10 * row + column; a 2 x 3 read keeps the
// top-left block and skips each row's fourth value.
TEST(PcasysWeightFiles, MatrixSubmatrixInBothEncodings) {
  const std::string bin = tempPath("m.bin");
  writeFile(bin, binaryMatrix(3, 4));
  FloatMatrix m;
  ASSERT_EQ(0, matrix_read_submatrix(bin, 2, 3, &m));
  EXPECT_EQ(2, m.rows);
  EXPECT_EQ(3, m.cols);
  EXPECT_EQ((std::vector<float>{0, 1, 2, 10, 11, 12}), m.values);

  const std::string asc = tempPath("m.asc");
  // ASCII layout: a description line, the kind line "m a", the dimensions, then values in plain or
  // exponent form; the 2 x 2 read takes 1, 2.5 from the first row and 4, 5 from the second.
  writeFile(asc, "ascii matrix\nm a\n2 3\n 1.0e+00 2.5e+00 -3.0e+00\n4 5 6\n");
  ASSERT_EQ(0, matrix_read_submatrix(asc, 2, 2, &m));
  EXPECT_EQ((std::vector<float>{1.0f, 2.5f, 4.0f, 5.0f}), m.values);
  EXPECT_EQ(-1, matrix_read_submatrix(asc, 3, 2, &m));  // more rows than stored
}

// Each case writes one bad file; kind picks which reader must refuse it, and every read must
// return -1 without crashing or reading past the end.
TEST(PcasysWeightFiles, MalformedFilesAreRefused) {
  const std::string good = binaryMatrix(2, 2);
  // A complete header for a 2-1-1 network; the weights cases append too few or non-numeric values
  // after it.
  const std::string wts =
      "network_type mlp\npurpose classifier\nninps 2\nnhids 1\nnouts 1\n"
      "acfunc_hids sinusoid\nacfunc_outs sinusoid\n";
  struct Case {
    const char* name;
    std::string bytes;
    int kind;  // 0 matrix, 1 classes, 2 weights
  } const cases[] = {
      {"empty matrix", "", 0},
      {"no kind line", "description only\n", 0},
      {"wrong kind", "d\nc b\n" + be32(2) + be32(2), 0},
      {"dims cut", "d\nm b\n" + be32(2), 0},
      {"negative dim", "d\nm b\n" + be32(0xFFFFFFFFu) + be32(2), 0},
      {"huge dims", "d\nm b\n" + be32(0x40000000u) + be32(0x40000000u), 0},
      {"values cut", good.substr(0, good.size() - 1), 0},
      {"ascii values cut", "d\nm a\n2 2\n1 2 3\n", 0},
      {"ascii huge dims", "d\nm a\n1000000 1000000\n1 2 3\n", 0},
      {"description without newline", std::string(5000, 'x'), 0},
      {"class count zero", "d\nc a\n2 1 0\n0 0\n", 1},
      {"class index out of range", "d\nc a\n2 1 2 A B\n0 2\n", 1},
      {"classes cut", "d\nc a\n2 1 2 A B\n0\n", 1},
      {"class names not indices", "d\nc a\n2 0 2 A B\nA B\n", 1},
      {"binary classes cut", "d\nc b\n" + be32(2) + be32(1) + be32(2) + std::string(64, '\0') + "\x01", 1},
      {"binary class index out of range",
       "d\nc b\n" + be32(2) + be32(1) + be32(2) + std::string(64, '\0') + "\x01\x05", 1},
      {"weights empty", "", 2},
      {"weights wrong type", "network_type rbf\n", 2},
      {"weights zero inputs", "network_type mlp\npurpose classifier\nninps 0\n", 2},
      {"weights cut", wts + "1 2 3\n", 2},
      {"weights not numbers", wts + "1 2 x 4 5\n", 2},
  };
  // Every case overwrites the same temporary path.
  for (const Case& c : cases) {
    const std::string path = tempPath("bad");
    writeFile(path, c.bytes);
    int d1 = 0, d2 = 0;
    FloatMatrix m;
    ClassList l;
    MlpWeights w;
    if (c.kind == 0) {
      const int dims = matrix_read_dims(path, &d1, &d2);
      const int sub = matrix_read_submatrix(path, 2, 2, &m);
      // Either matrix reader may be the one that catches a fault: "values cut" has valid
      // dimensions, so only the submatrix read fails.
      EXPECT_TRUE(dims == -1 || sub == -1) << c.name;
    } else if (c.kind == 1) {
      EXPECT_EQ(-1, classes_read_subvector_ind(path, 2, &l)) << c.name;
    } else {
      EXPECT_EQ(-1, readwts_np(path, &w)) << c.name;
    }
  }
  // Binary class file with two entries, one per line, and two class names, each in a 32-byte
  // field; the "\x00" in the literal ends that C string, so the explicit one-byte string supplies
  // the second entry, 0.
  const std::string wellFormed = tempPath("good_classes");
  writeFile(wellFormed,
            "d\nc b\n" + be32(2) + be32(1) + be32(2) + "A" + std::string(31, '\0') + "B" +
                std::string(31, '\0') + "\x01\x00" + std::string(1, '\0'));
  ClassList l;
  ASSERT_EQ(0, classes_read_subvector_ind(wellFormed, 2, &l));
  EXPECT_EQ("B", l.names[1]);
  EXPECT_EQ((std::vector<uint8_t>{1, 0}), l.classes);
}

// Set-up must refuse a folder that is missing files, holds a cut file, or does not fit the
// parameters.
TEST(PcasysWeightFiles, InitRefusesMissingTruncatedAndMismatchedSets) {
  RIDGEL_REQUIRE_DATA(dir, "pcasys-ref/weights");
  PcasysWeights w;
  // The PNN set needs prototypes the folder does not hold.
  EXPECT_EQ(-1, pcasys_init(pcasys_default_parms(dir + "/pnn/"), &w));
  EXPECT_EQ(-1, pcasys_init(pcasys_default_parms_mlp("/nonexistent/"), &w));

  // A copy of the MLP folder with a truncated transform matrix.
  const std::string folder = ::testing::TempDir();
  // Copies the real MLP files into a temporary folder so single files can be cut or replaced.
  std::ifstream tmat(dir + "/mlp/mlp_tmat.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(tmat)), std::istreambuf_iterator<char>());
  std::ifstream wts(dir + "/mlp/mlp_wts.bin", std::ios::binary);
  std::string weights((std::istreambuf_iterator<char>(wts)), std::istreambuf_iterator<char>());
  writeFile(folder + "mlp_wts.bin", weights);
  // Half the transform matrix's bytes: the dimensions still read, but the values run short.
  writeFile(folder + "mlp_tmat.bin", bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(-1, pcasys_init(pcasys_default_parms_mlp(folder), &w));

  // More features than the network has inputs.
  writeFile(folder + "mlp_tmat.bin", bytes);
  // Restoring the full matrix first shows the folder itself is good, so the next refusals come
  // only from the changed parameters.
  PcasysParms p = pcasys_default_parms_mlp(folder);
  ASSERT_EQ(0, pcasys_init(p, &w));
  // Fewer rows (64) and more rows (129) than the network's 128 inputs are both refused.
  p.trnsfrm_nrows_use = 64;
  EXPECT_EQ(-1, pcasys_init(p, &w));
  p.trnsfrm_nrows_use = 129;
  EXPECT_EQ(-1, pcasys_init(p, &w));
  p = pcasys_default_parms_mlp(folder);
  // A network_type of 3 is refused.
  p.network_type = 3;
  EXPECT_EQ(-1, pcasys_init(p, &w));
  // The transform must be as wide as the registered orientation array.
  writeFile(folder + "mlp_tmat.bin", binaryMatrix(128, 10));
  // Ten columns do not match kTransformColumns, the width checked above.
  EXPECT_EQ(-1, pcasys_init(pcasys_default_parms_mlp(folder), &w));
}

}  // namespace
}  // namespace ridgel::nbis
