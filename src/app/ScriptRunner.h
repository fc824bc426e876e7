#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/Vec.h"

namespace brisolia {

class Engine;

/// Drives the game line by line on the virtual clock; every command answers one JSON line.
///   advance SECONDS | tap X Y | tap-cell X Y | click NAME | seed N | state | quit
class ScriptRunner {
 public:
  struct Hooks {
    std::function<nlohmann::json()> state;                     ///< the game's own state fields
    std::function<std::optional<Vec2>(int, int)> cellToPixel;  ///< centre of a board cell in window pixels
  };
  ScriptRunner(Engine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

  /// Runs commands until quit or end of input; returns the number of commands that failed.
  int Run(std::istream& in, std::ostream& out);
  /// One command line to its answer. Sets `quit` on "quit".
  nlohmann::json Execute(const std::string& line, bool& quit);

 private:
  nlohmann::json Click(const std::string& name);
  Engine& engine_;
  Hooks hooks_;
};

}  // namespace brisolia
