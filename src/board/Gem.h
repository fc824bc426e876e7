#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Vec.h"

namespace brisolia {

class SpriteRenderer;
class Rigidbody;
class Animator;
class AudioSource;
struct AudioClip;

/// What every gem of a template shares: its pictures and its sounds. One handle a gem, as refills
/// make (and take up) many gems at once.
struct GemLook {
  std::vector<std::string> types;        ///< normal look per value
  std::vector<std::string> targetTypes;  ///< target look per value
  std::shared_ptr<AudioClip> destroySound;
  std::shared_ptr<AudioClip> destroySoundBig;   ///< for groups of Gem::kBigGroup or more
  std::shared_ptr<AudioClip> destroySoundHuge;  ///< for groups of Gem::kHugeGroup or more
  std::shared_ptr<AudioClip> invalidSound;
};

/// One candy on the board: value, logical cell, target flag; moved by its target joint.
class Gem : public Component {
 public:
  Gem() { SetIdle(true); }  // FixedUpdate has work only while the gem falls out
  std::shared_ptr<const GemLook> look;
  Ref<SpriteRenderer> spriteRenderer;
  Ref<Rigidbody> body;  ///< carries the collider and the target joint
  Ref<Animator> animator;
  static constexpr int kBigGroup = 5;
  static constexpr int kHugeGroup = 10;
  Ref<AudioSource> audioSource;  ///< made on the first sound it plays

  CellPos cell;
  bool isTarget = false;
  int value = 0;
  bool destroyAfterFall = false;
  bool initial = false;
  int blastSize = 1;  ///< gems in the blast that takes this one: bigger blasts pop bigger

  void Fall(int y);
  void FallFrom(float from);
  /// Fall and FallFrom with the frame they work in already at hand: the board's world position,
  /// and for FallFrom the gem's parent's position and scale (a fall pass moves and makes many gems).
  void Fall(int y, Vec3 boardAt);
  void FallFrom(float from, Vec3 parentAt, Vec3 parentScale);
  void FallAndDestroy(int y);
  /// The removal: its burst, its target credit, its pop; destroyed kRemovalTime later.
  Sequence DestroySelf();
  /// The removal's first part, at once; false when the gem is already going or gone. Whoever
  /// calls it destroys the gem kRemovalTime later (DestroyAfter). With `unlist` false the gem
  /// stays in the board's list: a blast takes all of its gems out in one pass.
  bool BeginDestroy(bool unlist = true);
  bool destroying() const { return destroying_; }
  static constexpr double kRemovalTime = 0.28;
  /// Destroys the gems still there `seconds` from now: one wait for a whole blast. It belongs to
  /// no scope, so a blast's gems go even when the attempt that blasted them has ended.
  static Sequence DestroyAfter(std::vector<Ref<Gem>> gems, double seconds);
  void PlayDestroySound(int groupSize = 2);
  /// A shake of the head: this lone gem cannot go.
  void Wobble();
  void PlayInvalidSound();

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  double QuietUntil(double now) const override;
  bool ResetForReuse() override;

 private:
  int GetSecondChance() const;
  void PlaySound(const std::shared_ptr<AudioClip>& clip, float volume);
  bool destroying_ = false;
};

}  // namespace brisolia
