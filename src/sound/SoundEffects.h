#pragma once
#include <array>
#include <memory>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class AudioSource;
struct AudioClip;

/// The game's one-shot effects that no single object owns: booster blasts, targets landing,
/// praise. Each plays over the others, and only while the sounds switch is on.
class SoundEffects : public Component {
 public:
  enum class Effect { Bomb, Dynamite, Spinner, Target, Praise, kCount };
  static Ref<SoundEffects> Singleton;

  /// Plays `effect` if the scene has a player and sounds are on; nothing otherwise.
  static void Play(Effect effect);
  /// The asset path of an effect's clip ("Sounds/Bomb").
  static const char* Path(Effect effect);

 protected:
  void Awake() override;

 private:
  Ref<AudioSource> source_;
  std::array<std::shared_ptr<AudioClip>, static_cast<size_t>(Effect::kCount)> clips_;
};

}  // namespace brisolia
