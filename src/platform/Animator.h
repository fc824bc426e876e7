#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace brisolia {

/// A named animation: a duration and a function of normalised time 0..1.
struct AnimationClip {
  float duration = 0.25f;
  std::function<void(GameObject&, float)> apply;
  /// The pose is a function of the time alone (apply sets, never adds): between pictures only
  /// the last time before the next one needs applying, and the end is applied when it comes.
  bool posesOnly = false;
};

/// Plays named clips on its object, one at a time.
class Animator : public Component {
 public:
  using ClipSet = std::map<std::string, AnimationClip, std::less<>>;  // found by a view of the name
  Animator() { SetIdle(true); }                                       // nothing to do until a clip plays
  /// Shared by every object of a template, so making one costs no copies.
  std::shared_ptr<const ClipSet> clips;
  /// Plays a clip from its start.
  void Play(std::string_view name);
  bool playing() const { return currentClip_ != nullptr; }
  /// The playing clip's name, empty between clips.
  const std::string& current() const;

 protected:
  void Update(float dt) override;
  double QuietUntil(double now) const override;
  void BeforeDraw() override;
  void OnDisable() override;
  bool ResetForReuse() override;

 private:
  std::shared_ptr<const ClipSet> playingSet_;   // keeps the playing clip alive if `clips` changes
  const AnimationClip* currentClip_ = nullptr;  // null between clips
  const std::string* currentName_ = nullptr;    // its key in playingSet_
  float elapsed_ = 0;
  float unshown_ = -1;  // a time of a poses-only clip not applied yet; -1: none
  // A poses-only clip left to the engine until its end frame: the frames up to sleptFrom_ are in
  // elapsed_, every one since lasts sleepStep_; shownAt_ is where the last picture posed it.
  bool sleeping_ = false;
  unsigned long long sleptFrom_ = 0, shownAt_ = 0;
  float sleepStep_ = 0;
  bool Sleep();
  void CatchUp(unsigned long long upTo);
};

}  // namespace brisolia
