/*
 * Splits a script line at white space, picks the command by its first word and checks the argument
 * count before reading an argument. Numbers go through the strict readers below, straight into the
 * result. Each refusal leaves through one helper that sets the error text, so a caller gets either
 * a complete command or a reason. Nothing here touches the game.
 */
#include "app/ScriptCommand.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

namespace brisolia {

namespace {

// Runs of blanks count as one and there is no quoting, so a name with a space in it becomes two
// words and `click` refuses it.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> words;
  for (std::string w; s >> w;) words.push_back(w);
  return words;
}

// from_chars also reads "inf" and "nan", which isfinite turns away. The p == end test refuses
// trailing text: "1.5s" stops at the s.
bool ToDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

/// A whole number within low..high, nothing else on the word.
bool ToInt(const std::string& s, long long low, long long high, int& out) {
  // Read as long long so that a value beyond int, such as 3000000000, is compared with the limits
  // before the cast narrows it.
  long long value = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, value);
  if (ec != std::errc() || p != end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

std::optional<ScriptCommand> Refuse(std::string& error, std::string why) {
  error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<ScriptCommand> ScriptCommand::Parse(const std::string& line, std::string& error) {
  const auto w = Words(line);
  if (w.empty()) return Refuse(error, "empty command");
  const std::string& word = w[0];
  ScriptCommand c;
  if (word == "advance") {
    c.kind = Kind::Advance;
    // The size test comes first, as w[1] exists only when it passes.
    if (w.size() != 2 || !ToDouble(w[1], c.seconds) || !(c.seconds >= 0 && c.seconds <= kMaxAdvance))
      return Refuse(error, "usage: advance SECONDS (0 to 86400)");
    return c;
  }
  if (word == "tap") {
    c.kind = Kind::Tap;
    if (w.size() != 3 || !ToInt(w[1], 0, kWindowWidth - 1, c.x) || !ToInt(w[2], 0, kWindowHeight - 1, c.y))
      return Refuse(error, "usage: tap X Y (window pixels, X 0 to 539, Y 0 to 959)");
    return c;
  }
  if (word == "tap-cell") {
    c.kind = Kind::TapCell;
    // Only the sign and the int range are checked here; whether the board has the cell is settled
    // when the command runs.
    if (w.size() != 3 || !ToInt(w[1], 0, INT_MAX, c.x) || !ToInt(w[2], 0, INT_MAX, c.y))
      return Refuse(error, "usage: tap-cell X Y (a board cell, counted from 0)");
    return c;
  }
  if (word == "click") {
    c.kind = Kind::Click;
    if (w.size() != 2) return Refuse(error, "usage: click NAME");
    c.name = w[1];
    return c;
  }
  if (word == "seed") {
    c.kind = Kind::Seed;
    if (w.size() != 2 || !ToInt(w[1], INT_MIN, INT_MAX, c.seed))
      return Refuse(error, "usage: seed N (an integer of 32 bits)");
    return c;
  }
  if (word == "state" || word == "quit" || word == "back") {
    c.kind = word == "state" ? Kind::State : word == "quit" ? Kind::Quit : Kind::Back;
    if (w.size() != 1) return Refuse(error, "usage: " + word + " (no arguments)");
    return c;
  }
  return Refuse(error, "unknown command '" + word + "' (advance, tap, tap-cell, click, back, seed, state, quit)");
}

}  // namespace brisolia
