#pragma once
#include <vector>

namespace brisolia {

class Component;
class Engine;

/// A headless player for the main scene, in-process: it reads the board, taps the largest group
/// through the real input path, and answers the end-of-level windows (continue after a win,
/// decline the extra-moves offer and restart after a loss). Bots, benchmarks and tests share it.
class GreedyBot {
 public:
  struct Result {
    bool won = false;
    bool stuck = false;  ///< no group to tap, or the level did not end in time
    int taps = 0;
    long frames = 0;   ///< frames of 1/60 s the level took, skipped ones included
    long skipped = 0;  ///< frames the virtual clock jumped over
  };
  /// Jump over frames in which nothing would happen (Engine::SkipQuietFrames): the same game,
  /// fewer frames computed.
  bool skipQuietFrames = false;
  /// Seconds from one tap to the next, as a player who looks before tapping; 0 taps as soon as
  /// the board is whole.
  double tapEvery = 0;

  explicit GreedyBot(Engine& engine);
  /// From the menu or a finished level's window, plays the current level to its end and
  /// leaves the next one starting (after a win) or the same one restarting (after a loss).
  Result PlayLevel(double maxSeconds = 600);

 private:
  bool TapLargestGroup();
  /// Invokes the first usable button named `button` in the window's tree (anywhere when null).
  bool ClickIn(const Component* window, const char* button);
  Engine& engine_;
  std::vector<int> values_, stack_;  // kept between taps: no new storage each look
};

}  // namespace brisolia
