#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisolia {

/// The frames whose update pass ran, with their step lengths: what a component that ages with
/// the frames works its age out from when it is looked at, instead of being stepped each frame.
/// Frames of equal length in a row are one entry (a headless run is a single one).
class FrameLog {
 public:
  /// True when the frame begins a run: its length differs from the frame before's (or that one is
  /// not logged).
  bool Add(unsigned long long frame, float dt) {
    if (!runs_.empty()) {
      Run& last = runs_.back();
      if (last.first + last.count == frame && std::bit_cast<uint32_t>(last.dt) == std::bit_cast<uint32_t>(dt)) {
        ++last.count;
        return false;
      }
    }
    runs_.push_back({frame, 1, dt});
    return true;
  }
  /// Calls `step(dt, frames)` for the logged frames after `after` up to `upTo`, in order, one call
  /// per run of equal steps; `step` returns false to stop early.
  template <class Step>
  void Each(unsigned long long after, unsigned long long upTo, const Step& step) const {
    size_t i = runs_.size();
    while (i > 0 && runs_[i - 1].first + runs_[i - 1].count > after + 1) --i;  // the recent end first
    for (; i < runs_.size() && runs_[i].first <= upTo; ++i) {
      const Run& r = runs_[i];
      const unsigned long long from = r.first > after ? r.first : after + 1;
      const unsigned long long end = r.first + r.count - 1 < upTo ? r.first + r.count - 1 : upTo;
      if (from <= end && !step(r.dt, static_cast<long>(end - from + 1))) return;
    }
  }
  size_t runs() const { return runs_.size(); }
  void Clear() { runs_.clear(); }

 private:
  struct Run {
    unsigned long long first;
    unsigned long long count;
    float dt;
  };
  std::vector<Run> runs_;
};

}  // namespace brisolia
