#include "backends/sdl/SettledKeys.h"

#include <algorithm>
#include <utility>

namespace brisolia {

void SettledKeys::BeginFrame() {
  ++frame_;
  // Now and then, what has not been asked for in a while goes (it would no longer count; an ask of the
  // frame before still does).
  const unsigned long stale = std::max(forgetAfter_, 1UL);
  if (frame_ % 256 == 0) std::erase_if(asks_, [&](const auto& kv) { return frame_ - kv.second.last > stale; });
}

bool SettledKeys::Steady(const std::string& key) {
  auto [it, made] = asks_.try_emplace(key);
  Asks& a = it->second;
  if (made) {
    a.last = frame_;
    return false;
  }
  const unsigned long since = frame_ - a.last;
  if (a.settled && since > forgetAfter_) a.settled = false;
  // Asked in the frame before (or earlier in this one, when that ask settled it).
  if (!a.settled && since == 1) a.settled = true;
  a.last = frame_;
  return a.settled;
}

}  // namespace brisolia
