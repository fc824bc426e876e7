#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BoardView.h"
#include "boosters/BoosterType.h"

namespace brisolia {
class Engine;
class MemoryPreferenceStore;
class FakeAdService;
}  // namespace brisolia

namespace brisolia::bot {

/// One headless game in this process: the real engine, the "Main" scene and its components, on the
/// virtual clock, without window or sound. The bot sees the board through `View` and acts only as a
/// player can: taps at cell pixels, booster buttons, the out-of-moves offer.
class BotGame {
 public:
  struct Options {
    std::string assetsDir;          ///< holds Levels/1.json ..
    int level = 0;                  ///< 0-based level to play
    bool extraMovesOffers = false;  ///< the rewarded ad always pays out when the offer is taken
  };
  /// Game time per frame. A frame runs at most five fixed steps, so gems move slower than in the
  /// window, which changes no rule: taps, blasts and refills go by logical cells and the clock.
  /// A quarter second adds up without rounding, so tap times replay exactly at 60 frames a second.
  static constexpr double kFrame = 0.25;

  explicit BotGame(const Options& options);
  ~BotGame();
  BotGame(const BotGame&) = delete;
  BotGame& operator=(const BotGame&) = delete;

  /// Runs frames for `seconds` of game time (whole frames).
  void Advance(double seconds);
  /// Presses Play in the menu and waits until the level's gems have landed; false if no level began.
  bool StartLevel();

  BoardView View() const;
  /// open[v]: a target of value v still needs gems.
  std::vector<char> OpenTargets() const;
  int TargetsLeft() const;
  /// needs[v]: gems of value v still to collect (the first target of a value is the one counted).
  std::vector<int> TargetNeeds() const;
  int moves() const;
  bool won() const;
  /// Refill values of the board and the chance in percent that a wanted refill gem is a target.
  std::vector<int> RefillValues() const;
  int TargetChance() const;
  int BoosterCount(BoosterType type) const;

  /// A tap at the centre of cell (x, y), delivered through the touch input as a finger would.
  void TapCell(int x, int y);
  /// Arms a booster through its button; the next tap places it. False without stock.
  bool ArmBooster(BoosterType type);
  /// Takes the out-of-moves offer when it is open; true when moves came back.
  bool TakeExtraMoves();

  double time() const;
  Engine& engine() { return *engine_; }

 private:
  std::shared_ptr<MemoryPreferenceStore> prefs_;
  std::shared_ptr<FakeAdService> ads_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace brisolia::bot
