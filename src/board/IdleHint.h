#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "sound/Switch.h"

namespace brisolia {

class Gem;
class Grid;
class State;

/// After a while in play without a tap, the best group on the board (most gems that still count
/// for a target, then the largest) pulses gently until the next tap. "switch_hints" 0 turns it off.
class IdleHint : public Component {
 public:
  static constexpr double kIdleSeconds = 5.0;

  Ref<Grid> grid;
  std::vector<Ref<Gem>> group;  ///< the gems pulsing now; empty while no hint shows

  /// The group to suggest: two or more touching gems of one colour; empty when there is none.
  static std::vector<Gem*> BestGroup(const Grid& grid, const State* state);
  bool showing() const { return !group.empty(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update(float dt) override;
  double QuietUntil(double now) const override;

 private:
  bool InPlay() const;
  bool HintsOn() const;
  void Stop();
  int subscription_ = 0;
  double idleSince_ = 0;
  const std::string hintsKey_ = Switch::StoredAs("hints");
  // The switch as last read, and the store's changes() then: asked every frame in play, it rarely changes.
  mutable bool hintsOn_ = false;
  mutable unsigned hintsReadAt_ = 0;
  mutable bool hintsRead_ = false;
  double pulseStart_ = 0;
};

}  // namespace brisolia
