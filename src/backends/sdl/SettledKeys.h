#pragma once
#include <deque>
#include <string>
#include <unordered_set>

namespace brisolia {

/// Which keys (a picture at a size) have held still: asked for in two frames running, now or at any
/// time before. The caches draw such a size exactly and anything else from a bucket, so the choice
/// follows from the frames drawn alone and not from what the cache still holds.
class SettledKeys {
 public:
  /// At most `remembered` keys are kept as settled; the oldest are forgotten past it.
  explicit SettledKeys(size_t remembered = 4096) : remembered_(remembered) {}
  /// Starts a frame.
  void BeginFrame();
  /// Notes key as asked for in this frame; true when it has held still.
  bool Steady(const std::string& key);
  /// Whether key was asked for in the last frame (without noting it now).
  bool AskedLast(const std::string& key) const { return askedLast_.count(key) > 0; }

 private:
  size_t remembered_;
  std::unordered_set<std::string> askedLast_, askedNow_, settled_;
  std::deque<std::string> order_;  ///< settled keys, oldest first
};

}  // namespace brisolia
