#pragma once
#include <optional>
#include <vector>

#include "levels/LevelData.h"
#include "levels/Target.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Scope.h"

namespace brisolia {

/// The rules of the level being played: moves, targets, revenue, the target-gem threshold.
class State : public Component {
 public:
  static Ref<State> Singleton;

  /// One go at a level, from its start, restart or next level until the player leaves or starts
  /// again. The board's layout, blast and restart sequences, the level end and the out-of-moves
  /// offer belong to it; once it has ended they stop at their next resume and touch nothing.
  Scope attempt;
  /// The current attempt for `co_await InScope(State::Attempt())`; without a level state, none.
  static Scope::Token Attempt();
  /// Leaving the level: what the attempt still had pending is dropped.
  void EndAttempt() { attempt.End(); }

  void Init(const LevelData& data);
  void ReInit();
  void NextLevel();
  void SubMove();
  void AddMoves(int value);
  void AddRevenue(float value);
  void RemoveTarget(int value);
  bool CanBeTarget(int value) const;

  int moves() const { return moves_; }
  float goldRevenue() const { return goldRevenue_; }
  int baseChance = 0;
  const std::vector<TargetRef>& targets() const { return targets_; }
  bool gameOver() const { return gameOver_; }
  static int GetBaseChance(int level);

 protected:
  void Awake() override;

 private:
  void ResetData();
  bool CheckWin() const;

  int moves_ = 0;
  float goldRevenue_ = 0;
  int initMoves_ = 72;
  std::vector<TargetRef> targets_;
  LevelData lastLevelData_;
  bool gameOver_ = false;
};

}  // namespace brisolia
