#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class AudioSource;
class Image;
class Label;

/// How the level end window presents a win: the gold counted up, each earned star popping in
/// with a chime, unearned stars waiting as soft outlines. What the window says stays the level
/// end's: the gold label keeps its text and is hidden while a second label counts.
class LevelEndShow : public Component {
 public:
  static constexpr float kCountDelay = 0.25f;
  static constexpr float kCountTime = 0.8f;
  static constexpr float kFirstStar = 0.35f;
  static constexpr float kStarGap = 0.3f;

  std::array<Ref<Image>, 3> stars;
  std::array<Ref<Image>, 3> slots;  ///< outlines under the stars, shown while an earned one pops in
  std::string earnedSprite;
  Ref<Label> goldText;   ///< the level end's own "+N"
  Ref<Label> goldCount;  ///< the number on its way there
  std::shared_ptr<AudioClip> starSound;

  /// Starts the show for a win that paid `gold`.
  void Play(int gold);
  /// Ends it at once in its final look.
  void Finish();

 protected:
  void Awake() override;

 private:
  Ref<AudioSource> source_;
  unsigned generation_ = 0;
};

}  // namespace brisolia
