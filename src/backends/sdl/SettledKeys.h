#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace brisolia {

/// Which keys (a picture at a size) have held still: asked for in two frames running, and asked for again
/// within `forgetAfter` frames since. The caches draw such a size exactly and anything else from a bucket,
/// so the choice follows from the frames drawn alone and not from what the cache still holds; a size
/// that a tween held for two frames once is not taken as steady in every later tween.
class SettledKeys {
 public:
  explicit SettledKeys(unsigned long forgetAfter = 120) : forgetAfter_(forgetAfter) {}
  /// Starts a frame.
  void BeginFrame();
  /// Notes key as asked for in this frame; true when it has held still.
  bool Steady(const std::string& key);
  /// Whether key was asked for in the last frame (without noting it now).
  bool AskedLast(const std::string& key) const { return askedLast_.count(key) > 0; }

 private:
  unsigned long forgetAfter_;
  unsigned long frame_ = 0;
  std::unordered_set<std::string> askedLast_, askedNow_;
  std::unordered_map<std::string, unsigned long> settled_;  ///< the frame each was last asked for
};

}  // namespace brisolia
