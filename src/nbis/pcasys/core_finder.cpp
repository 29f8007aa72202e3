// Core finding: angle grid, candidate table and core placement.
#include "nbis/pcasys/core_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ridgel::nbis {

namespace {

// Columns scanned for candidates, the last row of the angle grid used, the
// minimum arch score and the angle sums the candidate tests use.
constexpr int kFirstCol = 3;
constexpr int kLastCol = 29;
constexpr int kLastRow = 30;
constexpr float kMaxSumBC = 111.0f;
constexpr float kMinSumAD = 45.0f;
constexpr int kMinArchScore = 8;
constexpr float kMinDirDiff = 73.0f;
constexpr float kMinRidgeDirLow = 76.0f;
constexpr float kMinRidgeDirHigh = 176.0f;
constexpr float kArchMinLow = 50.0f;
constexpr float kArchMinHigh = 100.0f;
constexpr int kArchHalfWidth = 4;
constexpr float kSteepAngle = 75.0f;
constexpr int kSteepHalfWidth = 3;
constexpr int kSteepRows = 9;
constexpr int kMaxSteepForArch = 3;
constexpr float kArchSumAdLimit = 180.0f;
constexpr int kRowBottomStretch = 10;
constexpr float kSquare = 16.0f;
constexpr float kSquareCentre = 8.5f;

// The x86 conversion of a float to int: toward zero, and INT_MIN for NaN or
// a value out of range.
int toInt(float v) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(v);
}

struct Candidate {
  int row = 0;
  int col = 0;
  float sumAD = 0.0f;         // |a| + |b| + |c| + |d| along the row
  int archScore = 0;
  bool core = false;          // passes the loop-core tests
  float dirDiff = 0.0f;       // (int)(ridgeDirHigh - sumAD)
  float ridgeDirHigh = 0.0f;  // largest / smallest 4-square angle sum on the row below
  float ridgeDirLow = 0.0f;
  float archSum = 0.0f;       // angle sum across the arch window (arch analysis)
  int belowCol = 0;           // turning column on the row below, 0 if none
};

class R92 {
 public:
  explicit R92(const AngleGrid& g) : g_(g) {}

  R92Result run() {
    buildTable();
    int first = 0;  // the last loop-core candidate (1-based), 0 if none
    for (int k = static_cast<int>(table_.size()); k > 0; --k) {
      if (table_[k - 1].core) {
        first = k;
        break;
      }
    }
    if (first > 0 && !followedByArchRows(first)) return place(1, first);
    int kt = 0;
    if (archAnalysis(&kt)) return place(2, kt);
    // No usable arch: fall back on the loop candidate, else on the last
    // candidate whose turn is strong enough.
    if (first > 0) return place(3, first);
    for (int k = static_cast<int>(table_.size()); k > 0; --k) {
      if (table_[k - 1].dirDiff > 36.0f) return place(3, k);
    }
    R92Result none;
    none.core_x = 256;
    none.core_y = 256;
    none.r92class = 3;
    return none;
  }

 private:
  // Angle at 1-based grid row and column.
  float A(int row, int col) const { return g_.a[col - 1][row - 1]; }

  static int scoreArch(float m, float a, float b, float c, float d, float n) {
    int s = 0;
    if (a > 0.0f) {
      ++s;
      if (m - a > 0.0f) ++s;
    }
    if (m > 0.0f) ++s;
    if (m - b > 0.0f) ++s;
    if (a - b > 0.0f) ++s;
    if (d < 0.0f) {
      ++s;
      if (d - n > 0.0f) ++s;
    }
    if (n < 0.0f) ++s;
    if (c - n > 0.0f) ++s;
    if (c - d > 0.0f) ++s;
    return s;
  }

  // Looks on row ii for a column jj in col-1..col+1 where the angle turns
  // from [0, 99) to negative. Returns 1 when found (*at = jj), 0 otherwise,
  // or -1 when stopAtUndefined and an undefined angle is met first.
  int findTurn(int ii, int col, bool stopAtUndefined, int* at) const {
    for (int jj = col - 1; jj <= col + 1; ++jj) {
      const float here = A(ii, jj);
      if (here < 0.0f) continue;
      if (here < 99.0f) {
        const float next = A(ii, jj + 1);
        if (next < 0.0f) {
          *at = jj;
          return 1;
        }
        if (next < 99.0f) continue;
      }
      if (stopAtUndefined) return -1;
    }
    return 0;
  }

  // The largest and smallest sum of |angle| over 4 consecutive squares of
  // the row below, near the column.
  void ridgeDirStats(int row, int col, float* high, float* low) const {
    const int m = row + 1;
    int n1 = col - 3, n2 = col;
    while (n1 < 1) {
      ++n1;
      ++n2;
    }
    for (;;) {
      float sum = 0.0f;
      bool defined = true;
      for (int n = n1; n <= n2; ++n) {
        if (A(m, n) >= 99.0f) {
          defined = false;
          break;
        }
        sum += std::fabs(A(m, n));
      }
      if (defined) {
        if (sum < *low) *low = sum;
        if (sum > *high) *high = sum;
      }
      if (n1 >= col + 1 || n2 >= kLastCol) return;
      ++n1;
      ++n2;
    }
  }

  void buildTable() {
    int rowBottom = kLastRow;
    for (int row = 2; row <= kLastRow; ++row) {
      if (row - 1 > rowBottom) break;
      for (int col = kFirstCol; col <= kLastCol; ++col) {
        if (A(row, col) < 0.0f) continue;
        const float m = A(row, col - 2), a = A(row, col - 1), b = A(row, col),
                    c = A(row, col + 1), d = A(row, col + 2), n = A(row, col + 3);
        if (b >= 99.0f || c >= 0.0f || a >= 99.0f || d >= 99.0f || n >= 99.0f || m >= 99.0f) {
          continue;
        }
        const float sumBC = std::fabs(b) + std::fabs(c);
        if (sumBC > kMaxSumBC) continue;
        const float sumAD = sumBC + std::fabs(a) + std::fabs(d);
        if (sumAD < kMinSumAD) continue;
        const int archScore = scoreArch(m, a, b, c, d, n);
        if (archScore < kMinArchScore) continue;
        if (row - 1 <= 0) continue;

        // A turn on the row above or below makes the place a candidate; the
        // row below must also be fully defined for the loop-core tests.
        int turns = 0, jj = 0;
        bool statsBelow = true;
        int belowCol = 0;
        if (findTurn(row - 1, col, false, &jj) == 1) ++turns;
        if (row + 1 > 29) continue;
        const int below = findTurn(row + 1, col, true, &jj);
        if (below == 1) {
          ++turns;
          belowCol = jj;
        } else if (below == -1) {
          statsBelow = false;
        } else if (turns == 0) {
          continue;
        }

        Candidate cand;
        cand.row = row;
        cand.col = col;
        cand.sumAD = sumAD;
        cand.archScore = archScore;
        cand.belowCol = belowCol;
        table_.push_back(cand);
        if (!statsBelow) continue;
        const size_t k = table_.size();
        if (rowBottom == kLastRow && k >= 2) {
          const Candidate& prev = table_[k - 2];
          if (row - prev.row == 1 && std::abs(col - prev.col) <= 1) {
            rowBottom = std::min(row + kRowBottomStretch, kLastRow);
          }
        }
        float high = 0.0f, low = 360.0f;
        ridgeDirStats(row, col, &high, &low);
        if (high <= 0.0f) continue;
        const int dirDiff = toInt(high - sumAD);
        Candidate& added = table_.back();
        added.core = low >= kMinRidgeDirLow && static_cast<float>(dirDiff) >= kMinDirDiff &&
                     high >= kMinRidgeDirHigh;
        added.dirDiff = static_cast<float>(dirDiff);
        added.ridgeDirHigh = high;
        added.ridgeDirLow = low;
      }
    }
  }

  // True when the two candidates after k continue it straight down with
  // small angle sums: the pattern is taken for an arch instead.
  bool followedByArchRows(int k) const {
    const int kmax = static_cast<int>(table_.size());
    if (k + 2 > kmax) return false;
    const Candidate& c0 = table_[k - 1];
    const Candidate& c1 = table_[k];
    const Candidate& c2 = table_[k + 1];
    return std::abs(c1.col - c0.col) <= 1 && std::abs(c2.col - c1.col) <= 1 &&
           c1.row - c0.row <= 1 && c2.row - c1.row <= 1 && c1.sumAD < kArchSumAdLimit &&
           c2.sumAD < kArchSumAdLimit;
  }

  // Arch analysis over the runs of adjacent candidates: the candidate with
  // the largest angle sum across its row window (last on ties), accepted
  // when few steep angles lie below it. True with *kt set when accepted.
  bool archAnalysis(int* kt) {
    const int kmax = static_cast<int>(table_.size());
    if (kmax < 2) return false;
    float best = 0.0f;
    for (int k = 2; k <= kmax; ++k) {
      const Candidate& prev = table_[k - 2];
      Candidate& cur = table_[k - 1];
      const bool joinsPrev = std::abs(prev.col - cur.col) <= 1 && cur.row - prev.row <= 1;
      if (!joinsPrev) {
        if (k >= kmax) continue;
        const Candidate& next = table_[k];
        if (next.row - cur.row > 1 || std::abs(next.col - cur.col) > 1) continue;
      }
      if (cur.ridgeDirLow < kArchMinLow || cur.ridgeDirHigh < kArchMinHigh) continue;
      const int left = cur.col - kArchHalfWidth;
      const int right = cur.col + 1 + kArchHalfWidth;
      if (left < 1 || right > kLastCol) continue;
      float sum = 0.0f;
      bool defined = true;
      for (int c = left; c <= right; ++c) {
        if (A(cur.row, c) >= 99.0f) {
          defined = false;
          break;
        }
        sum += std::fabs(A(cur.row, c));
      }
      if (!defined) continue;
      cur.archSum = sum;
      if (sum >= best) {
        best = sum;
        *kt = k;
      }
    }
    if (best == 0.0f) return false;
    return steepBelow(table_[*kt - 1]) <= kMaxSteepForArch;
  }

  // Defined angles of at least kSteepAngle in the rows below a candidate.
  int steepBelow(const Candidate& c) const {
    const int left = std::max(c.col - kSteepHalfWidth + 1, 1);
    const int right = std::min(c.col + kSteepHalfWidth, kLastCol);
    const int bottom = std::min(c.row + kSteepRows, kLastRow);
    int count = 0;
    for (int row = c.row + 1; row <= bottom || row == c.row + 1; ++row) {
      for (int col = left; col <= right || col == left; ++col) {
        const float v = A(row, col);
        if (std::fabs(v) >= kSteepAngle && v < 99.0f) ++count;
      }
    }
    return count;
  }

  // Core position for candidate kt (1-based) under the given class.
  R92Result place(int r92class, int kt) const {
    const Candidate& c = table_[kt - 1];
    const int row = c.row, col = c.col;
    const float ds = kSquare;
    const float dsp1 = A(row, col) - A(row, col + 1);
    const float xx1 = ds * A(row, col) / dsp1 + static_cast<float>(col - 1) * kSquare +
                      kSquareCentre;
    R92Result r;
    r.r92class = r92class;
    if (r92class == 2) {
      // Height weighted by the arch sums of this candidate and its neighbours.
      const int kmax = static_cast<int>(table_.size());
      float num = 0.0f, den = 0.0f;
      if (kt < kmax) {
        num = (static_cast<float>(row) * kSquare + kSquareCentre) * table_[kt].archSum;
        den = table_[kt].archSum;
      }
      num = num + (static_cast<float>(row - 1) * kSquare + kSquareCentre) * table_[kt - 1].archSum +
            (static_cast<float>(row - 2) * kSquare + kSquareCentre) * table_[kt - 2].archSum;
      den = den + table_[kt - 1].archSum + table_[kt - 2].archSum;
      r.core_y = toInt(num / den);
      r.core_x = toInt(xx1);
      return r;
    }
    // Between the turn on this row and the one on the row below.
    const float dh1 = dsp1 < 90.0f ? dsp1 * ds / 90.0f : ds;
    float xx2 = xx1, dh2 = ds;
    if (c.belowCol > 0) {
      const int jl = c.belowCol;
      const float dsp2 = A(row + 1, jl) - A(row + 1, jl + 1);
      xx2 = ds * A(row + 1, jl) / dsp2 + static_cast<float>(jl - 1) * kSquare + kSquareCentre;
      dh2 = dsp2 > 90.0f ? (dsp2 - 90.0f) * ds / 90.0f : 0.0f;
    }
    const float dh = (dh1 + dh2) / 2.0f;
    r.core_x = toInt(dh * (xx1 - xx2) / ds + xx2);
    r.core_y = toInt(static_cast<float>(row << 4) - dh);
    return r;
  }

  const AngleGrid& g_;
  std::vector<Candidate> table_;
};

}  // namespace

void r92_angles(const OrientationArray& avrors, float discard_thresh, AngleGrid* grid) {
  const float degreesPerRadianHalf = static_cast<float>(90.0 / 3.14159);
  for (int i = 0; i < kAngleGridSide; ++i) {
    for (int j = 0; j < kAngleGridSide; ++j) {
      const int col = i - 1, row = j - 1;
      float& out = grid->a[i][j];
      if (col < 0 || col >= avrors.cols || row < 0 || row >= avrors.rows) {
        out = kNoAngle;
        continue;
      }
      const float x = avrors.xAt(row, col), y = avrors.yAt(row, col);
      if (x * x + y * y < discard_thresh) {
        out = kNoAngle;
      } else if (x < 0.0f) {
        const double t = degreesPerRadianHalf * std::atan(static_cast<double>(y / x));
        out = y < 0.0f ? static_cast<float>(t - 90.0)
                       : (y == 0.0f ? 90.0f : static_cast<float>(t + 90.0));
      } else if (x == 0.0f) {
        out = y < 0.0f ? -45.0f : (y == 0.0f ? 0.0f : 45.0f);
      } else {
        out = static_cast<float>(degreesPerRadianHalf * std::atan(static_cast<double>(y / x)));
      }
    }
  }
}

R92Result r92(const AngleGrid& grid) { return R92(grid).run(); }

void r92a(const OrientationArray& avrors, const R92A_PRS& prs, int* core_x, int* core_y,
          R92Result* raw) {
  AngleGrid grid;
  r92_angles(avrors, prs.discard_thresh, &grid);
  const R92Result r = r92(grid);
  if (raw != nullptr) *raw = r;
  *core_x = r.core_x > (avrors.cols + 1) * 16 ? ((avrors.cols + 2) * 16) / 2 : r.core_x;
  *core_y = r.core_y > (avrors.rows + 1) * 16 ? ((avrors.rows + 2) * 16) / 2 : r.core_y;
}

}  // namespace ridgel::nbis
