#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Vec.h"

namespace brisolia {

/// A small burst emitter of our own: all particles leave at Play, fly, shrink and fade.
class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec2 position, velocity;
    float age = 0, life = 1, size = 0.3f, spin = 0, rotation = 0;
  };
  ParticleSystem() { SetIdle(true); }  // nothing to step before Play or after the last particle
  std::string sprite;                  ///< the texture sheet's sprite 0
  int count = 14;
  float minSpeed = 2.5f, maxSpeed = 6.5f;
  float minLife = 0.35f, maxLife = 0.7f;
  float startSize = 0.42f, endSize = 0.08f;
  float gravity = -9.f;
  Color color;
  int sortingOrder = 20;
  /// A burst played while running ages from the engine's frame log when someone looks at it,
  /// instead of a step every frame; false steps it every frame (as one disabled in flight is).
  bool ageFromFrameLog = true;

  void Play();
  /// True once emission is over and every particle is gone.
  bool isStopped() const;
  bool isPlaying() const;
  const std::vector<Particle>& particles() const;

 protected:
  void Update(float dt) override;
  double QuietUntil(double now) const override;
  void OnDisable() override;

 private:
  friend class Engine;
  /// Ages a burst that follows the frame log up to the engine's last update pass.
  void CatchUp() const;
  /// Played while running and still in flight: it ages from the frame log.
  bool FollowsFrames() const { return following_ && live(); }
  // Particles only matter to whoever looks at them (drawing, mostly): the frames' steps wait
  // here and are applied on the next look, the same operations in the same order. All leave
  // at once, so they share one age, and the burst is over when the longest-lived one is.
  void Settle() const;
  void Emit() const;  // makes the particles Play announced
  bool live() const { return unborn_ || !particles_.empty(); }
  /// Following the frame log and surely short of its end, without aging it.
  bool SurelyInFlight() const;
  mutable std::vector<Particle> particles_;
  struct Steps {
    float dt;
    int count;
  };
  mutable std::vector<Steps> pendingSteps_;
  mutable float age_ = 0;
  float longestLife_ = 0;
  unsigned long long playedFrame_ = 0;     // a burst's first step is the frame after Play
  double playedAt_ = 0;                    // the engine's clock at Play
  bool following_ = false;                 // ages from the frame log, not stepped
  bool listed_ = false;                    // among the engine's followers
  mutable unsigned long long agedTo_ = 0;  // following: the frames up to here are in age_
  bool played_ = false;
  mutable bool unborn_ = false;  // played, particles not made yet
  Vec3 origin_;
  unsigned seed_ = 0;
  struct Birth {
    int count;
    float minSpeed, maxSpeed, minLife, maxLife, startSize;
  } birth_{};
};

}  // namespace brisolia
