#include "backends/sdl/SettledKeys.h"

#include <utility>

namespace brisolia {

void SettledKeys::BeginFrame() {
  std::swap(askedLast_, askedNow_);
  askedNow_.clear();
}

bool SettledKeys::Steady(const std::string& key) {
  askedNow_.insert(key);
  if (settled_.count(key)) return true;
  if (!askedLast_.count(key)) return false;
  settled_.insert(key);
  order_.push_back(key);
  if (order_.size() > remembered_) {
    settled_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

}  // namespace brisolia
