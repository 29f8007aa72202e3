// FingerDetector: decides whether a grey image shows a finger by counting
// sharp grey-level jumps along every ninth row and every ninth column of the
// middle half. Made for one image size; not thread-safe (one per thread).
#pragma once

#include <cstdint>

class FingerDetector {
 public:
  FingerDetector(int width, int height);
  ~FingerDetector();
  FingerDetector(const FingerDetector&) = delete;
  FingerDetector& operator=(const FingerDetector&) = delete;

  // True when a finger is judged present on image (width x height bytes, row
  // by row). A sampled row is busy when its count exceeds
  // width * rowFactor / 300, a sampled column when its count exceeds
  // height * colFactor / 300; a finger needs more than half of the sampled
  // lines busy. A null image gives false and leaves the results unchanged.
  bool detect(const uint8_t* image, int rowFactor, int colFactor);

  int busyLines() const { return busyLines_; }
  int totalTransitions() const { return totalTransitions_; }
  int score() const { return score_; }

  static constexpr int kStep = 9;               // distance between sampled lines
  static constexpr int kThresholdPercent = 50;  // busy share that must be exceeded
  static constexpr int kFirstPosition = 20;     // first compared position of a line
  static constexpr int kReferenceDistance = 11;
  static constexpr int kFirstReference = 128;
  static constexpr int kJump = 40;  // a jump must exceed this

 private:
  int countLine(const uint8_t* first, int length, int stride) const;

  uint16_t width_;
  uint16_t height_;
  int rows_;
  int cols_;
  int busyLines_ = 0;
  int* rowCounts_;
  int* colCounts_;
  int totalTransitions_ = 0;
  int score_ = 0;
};
