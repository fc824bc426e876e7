#include "backends/sdl/SettledKeys.h"

#include <utility>

namespace brisolia {

void SettledKeys::BeginFrame() {
  ++frame_;
  std::swap(askedLast_, askedNow_);
  askedNow_.clear();
  // Now and then, what has not been asked for in a while goes (it would no longer count).
  if (frame_ % 256 == 0) std::erase_if(settled_, [&](const auto& kv) { return frame_ - kv.second > forgetAfter_; });
}

bool SettledKeys::Steady(const std::string& key) {
  askedNow_.insert(key);
  if (auto it = settled_.find(key); it != settled_.end() && frame_ - it->second <= forgetAfter_) {
    it->second = frame_;
    return true;
  }
  if (!askedLast_.count(key)) return false;
  settled_[key] = frame_;
  return true;
}

}  // namespace brisolia
