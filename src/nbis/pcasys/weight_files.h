// Readers of the classifier's data files in NBIS's PCASYS formats: matrix
// files (transform matrices, prototype feature vectors), class files and MLP
// weight files. Every read is bounded by the file's size; a missing, short or
// malformed file is reported through fatal_report and gives -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ridgel::nbis {

// Row-major float matrix.
struct FloatMatrix {
  int rows = 0;
  int cols = 0;
  std::vector<float> values;

  const float* row(int r) const { return values.data() + static_cast<size_t>(r) * cols; }
};

// Class of each entry (an index into names).
struct ClassList {
  std::vector<std::string> names;
  std::vector<uint8_t> classes;
};

// An MLP as NBIS stores it: w1 is nhids x ninps, w2 nouts x nhids, both
// row-major; activation functions by name.
struct MlpWeights {
  int ninps = 0;
  int nhids = 0;
  int nouts = 0;
  std::string acfunc_hids;
  std::string acfunc_outs;
  std::vector<float> w1, b1, w2, b2;
};

// Largest side accepted in a matrix file, and the largest class count.
constexpr int kMaxMatrixSide = 1 << 20;
constexpr int kMaxClasses = 256;

// The dimensions stored in a matrix file. 0 or -1.
int matrix_read_dims(const std::string& path, int* dim1, int* dim2);

// The first rows x cols corner of the matrix in the file (at most its
// dimensions). 0 or -1.
int matrix_read_submatrix(const std::string& path, int rows, int cols, FloatMatrix* out);

// The classes of the first n entries of a class file (ASCII or binary). 0 or -1.
int classes_read_subvector_ind(const std::string& path, int n, ClassList* out);

// An MLP weight file (text: seven header lines, then the weights). 0 or -1.
int readwts_np(const std::string& path, MlpWeights* out);

}  // namespace ridgel::nbis
