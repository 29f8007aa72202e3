// The k nearest candidates of one minutia, kept sorted by squared distance,
// largest first; among equal distances the earlier candidate stays ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ridgel {

class NearestCandidates {
 public:
  struct Candidate {
    int64_t distance2;
    int index;
  };

  explicit NearestCandidates(int capacity) : capacity_(capacity > 0 ? size_t(capacity) : 0) {
    list_.reserve(capacity_);
  }

  void clear() { list_.clear(); }

  // Offers (distance2, index). While the list has room it is inserted in
  // order; when full it replaces the largest entry only when strictly
  // closer.
  void offer(int64_t distance2, int index) {
    if (capacity_ == 0) return;
    if (list_.size() == capacity_) {
      if (distance2 >= list_.front().distance2) return;
      list_.erase(list_.begin());
    }
    auto place = list_.begin();
    while (place != list_.end() && place->distance2 >= distance2) ++place;
    list_.insert(place, Candidate{distance2, index});
  }

  const std::vector<Candidate>& candidates() const { return list_; }

 private:
  size_t capacity_;
  std::vector<Candidate> list_;
};

}  // namespace ridgel
