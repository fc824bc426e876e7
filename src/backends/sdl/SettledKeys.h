#pragma once
#include <string>
#include <unordered_map>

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

 private:
  unsigned long forgetAfter_;
  unsigned long frame_ = 0;
  struct Asks {
    unsigned long last = 0;  ///< the frame it was last asked for
    bool settled = false;
  };
  // One entry a key, kept between frames: what was asked last frame follows from the frame numbers.
  std::unordered_map<std::string, Asks> asks_;
};

}  // namespace brisolia
