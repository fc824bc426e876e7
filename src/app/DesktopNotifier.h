#pragma once
#include <string>
#include <vector>

namespace brisolia {

/// Shows the game's notifications on the desktop through `notify-send`, and opens the game from
/// one when the player clicks it (`PROGRAM --notification ID`).
class DesktopNotifier {
 public:
  /// `program`: what a click starts (the running game's own path).
  explicit DesktopNotifier(std::string program) : program_(std::move(program)) {}

  /// Hands one notification to `notify-send` without a shell (the texts are data) and leaves a
  /// small process waiting for its click. False when `notify-send` could not be started.
  bool Show(int id, const std::string& title, const std::string& text) const;

  /// The argument vector for `notify-send`.
  static std::vector<std::string> NotifySendArgs(const std::string& title, const std::string& text);

 private:
  std::string program_;
};

}  // namespace brisolia
