// Area-weighted 1.25 reduction with a quarter turn and inversion.
#include "bioi/bioi_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr double kOutputPixel = 1.25;
constexpr double kBoundaryTolerance = 0.0001;
constexpr double kAreaScale = 0.64;  // 1 / (1.25 * 1.25)

// One axis walk: the weight of each step and whether it ends an output pixel
// (otherwise it ends an input pixel). Both axes reduce by 1.25.
struct StepTables {
  double weight[BioIImageConverter::kSteps];
  bool endsOutput[BioIImageConverter::kSteps];
};

StepTables buildTables() {
  StepTables t{};
  double position = 0.0;
  double nextInput = 1.0;
  double nextOutput = kOutputPixel;
  for (int k = 0; k < BioIImageConverter::kSteps; ++k) {
    // Where the boundaries coincide the output pixel ends first, and the
    // next step has weight 0.
    if (nextInput + kBoundaryTolerance >= nextOutput) {
      t.weight[k] = nextOutput - position;
      t.endsOutput[k] = true;
      position = nextOutput;
      nextOutput += kOutputPixel;
    } else {
      t.weight[k] = nextInput - position;
      t.endsOutput[k] = false;
      position = nextInput;
      nextInput += 1.0;
    }
  }
  return t;
}

const StepTables& tables() {
  static const StepTables built = buildTables();  // thread-safe initialisation
  return built;
}

}  // namespace

void BioIImageConverter::prepareTables() { tables(); }

void BioIImageConverter::convert(const uint8_t* frame, uint8_t* image) {
  const StepTables& t = tables();
  std::memset(image, 255, kImageBytes);
  std::fill(std::begin(accumulators_), std::end(accumulators_), 0.0);
  int reducedRow = 0;
  int inputRow = 0;
  // Every walk stops at the column and row counts, so no step reaches past
  // the frame or the accumulators.
  for (int kv = 0; kv < kSteps && reducedRow < kReducedHeight && inputRow < kFrameHeight; ++kv) {
    const uint8_t* row = frame + static_cast<int64_t>(inputRow) * kFrameWidth;
    const double rowWeight = t.weight[kv];
    int column = 0;
    int j = 0;
    for (int kh = 0; kh < kSteps && j < kReducedWidth && column < kFrameWidth; ++kh) {
      accumulators_[j] += t.weight[kh] * rowWeight * row[column];
      if (t.endsOutput[kh]) {
        ++j;
      } else {
        ++column;
      }
    }
    if (t.endsOutput[kv]) {
      // The reduced row becomes image column 287 - n, read downwards.
      const int imageColumn = kImageWidth - 1 - reducedRow;
      for (int jj = 0; jj < kReducedWidth; ++jj) {
        const int value = std::min(255, static_cast<int>(accumulators_[jj] * kAreaScale));
        image[jj * kImageWidth + imageColumn] = static_cast<uint8_t>(255 - value);
        accumulators_[jj] = 0.0;
      }
      ++reducedRow;
    } else {
      ++inputRow;
    }
  }
}
