/*
 * Feeds arbitrary bytes to ScriptCommand::Parse as one line and aborts when the result breaks a
 * rule, which the fuzzer records as a crash.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/ScriptCommand.h"

// A line is a command with arguments in range, or an error of one line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto c = brisolia::ScriptCommand::Parse(line, error);
  if (!c) {
    if (error.empty()) std::abort();
    return 0;
  }
  using Kind = brisolia::ScriptCommand::Kind;
  // Negating the accepted range also catches NaN, since both comparisons are false for it.
  if (c->kind == Kind::Advance && !(c->seconds >= 0 && c->seconds <= brisolia::ScriptCommand::kMaxAdvance))
    std::abort();
  // The last accepted pixel is (539, 959).
  if (c->kind == Kind::Tap && (c->x < 0 || c->x >= 540 || c->y < 0 || c->y >= 960)) std::abort();
  if (c->kind == Kind::TapCell && (c->x < 0 || c->y < 0)) std::abort();
  if (c->kind == Kind::Click && c->name.empty()) std::abort();
  return 0;
}
