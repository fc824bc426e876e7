#pragma once
#include <functional>
#include <map>

namespace brisolia {

/// What the window system says about the program as a whole, as the game hears it.
enum class AppEvent {
  Back,       ///< Escape, or a phone's back key
  FocusLost,  ///< the player turned to another window, or hid this one
};

/// The program's events for the game, and the game's one request back: to quit.
/// Lives in `Engine::Context<AppEvents>()`; the window loop delivers and reads it.
class AppEvents {
 public:
  /// Subscribes; returns an id for Unsubscribe.
  int Subscribe(std::function<void(AppEvent)> handler) {
    handlers_[next_] = std::move(handler);
    return next_++;
  }
  void Unsubscribe(int id) { handlers_.erase(id); }
  void Deliver(AppEvent event) {
    auto copy = handlers_;  // a handler may subscribe or unsubscribe
    for (auto& [id, handler] : copy) handler(event);
  }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  std::map<int, std::function<void(AppEvent)>> handlers_;
  int next_ = 1;
  bool quitRequested_ = false;
};

}  // namespace brisolia
