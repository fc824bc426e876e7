#pragma once
#include <optional>
#include <string>

namespace brisolia {

/// One line of the script interface, read and checked; running it is ScriptRunner's.
///   advance SECONDS | tap X Y | tap-cell X Y | click NAME | back | seed N | state | quit
struct ScriptCommand {
  enum class Kind { Advance, Tap, TapCell, Click, Back, Seed, State, Quit };

  /// Window pixels of the default window, which `tap` addresses.
  static constexpr int kWindowWidth = 540;
  static constexpr int kWindowHeight = 960;
  static constexpr double kMaxAdvance = 86400;

  Kind kind = Kind::State;
  double seconds = 0;  ///< advance
  int x = 0, y = 0;    ///< tap, tap-cell
  int seed = 0;        ///< seed
  std::string name;    ///< click

  /// The command on `line`; nullopt, and the one-line reason in `error`, for anything else:
  /// an unknown word, a missing or extra word, a number that is not one or is out of range.
  static std::optional<ScriptCommand> Parse(const std::string& line, std::string& error);
};

}  // namespace brisolia
