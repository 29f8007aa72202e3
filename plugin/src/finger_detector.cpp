// Transition counting over sampled rows and columns.
#include "finger_detector.h"

// Sampled lines are counted rounded up; a 320 x 480 image gives 36 columns and 54 rows. The arrays
// get at least one slot even when a side is 0.
FingerDetector::FingerDetector(int width, int height)
    : width_(static_cast<uint16_t>(width)),
      height_(static_cast<uint16_t>(height)),
      rows_((height_ + kStep - 1) / kStep),
      cols_((width_ + kStep - 1) / kStep),
      rowCounts_(new int[rows_ > 0 ? rows_ : 1]()),
      colCounts_(new int[cols_ > 0 ? cols_ : 1]()) {}

FingerDetector::~FingerDetector() {
  delete[] rowCounts_;
  delete[] colCounts_;
}

int FingerDetector::countLine(const uint8_t* first, int length, int stride) const {
  int count = 0;
  // Positions before 20 are skipped; the first compared pixel is measured against 128, each later
  // one against the pixel 11 positions back.
  for (int p = kFirstPosition; p < length; ++p) {
    const int pixel = first[p * stride];
    const int reference =
        p == kFirstPosition ? kFirstReference : first[(p - kReferenceDistance) * stride];
    if (pixel > reference + kJump || pixel < reference - kJump) ++count;
  }
  return count;
}

bool FingerDetector::detect(const uint8_t* image, int rowFactor, int colFactor) {
  if (image == nullptr) return false;
  // With factor 10 on 320 x 480, a row needs more than 10 jumps and a column more than 16.
  const int rowThreshold = width_ * rowFactor / 300;
  const int colThreshold = height_ * colFactor / 300;
  int busy = 0;
  int total = 0;
  for (int i = 1; i < rows_; ++i) {
    rowCounts_[i] = countLine(image + static_cast<int64_t>(kStep) * i * width_, width_, 1);
    total += rowCounts_[i];
    if (rowCounts_[i] > rowThreshold) ++busy;
  }
  // Only the middle half of the columns is used; for 36 columns that is 9 to 26.
  for (int i = cols_ / 4; i < 3 * cols_ / 4; ++i) {
    colCounts_[i] = countLine(image + kStep * i, height_, width_);
    total += colCounts_[i];
    if (colCounts_[i] > colThreshold) ++busy;
  }
  busyLines_ = busy;
  totalTransitions_ = total;
  // For 320 x 480 this is 54 + 18 - 2 = 70, so 36 busy lines give a score of 51, which exceeds 50.
  const int sampled = rows_ + cols_ / 2 - 2;
  // Images too small to sample (fewer than three lines) never show a finger.
  score_ = sampled > 0 ? 100 * busy / sampled : 0;
  return score_ > kThresholdPercent;
}
