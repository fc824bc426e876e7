#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brisolia {

/// A span of play that owns sequences and delayed calls (a level attempt, for one). Ending it, or
/// beginning it again, stops what belongs to the old span at its next resume: no further step runs.
///
///   Sequence Grid::Init(...) { co_await InScope(State::Attempt()); ...; co_await Wait(1.0); ... }
class Scope {
 public:
  /// One span of a scope, as a sequence or a delayed call holds it. An empty token never ends.
  class Token {
   public:
    Token() = default;
    /// False once the span it names has ended.
    bool live() const { return !span_ || (span_->open && span_->generation == generation_); }

   private:
    friend class Scope;
    struct Span {
      uint64_t generation = 0;
      bool open = false;
    };
    Token(std::shared_ptr<const Span> span, uint64_t generation) : span_(std::move(span)), generation_(generation) {}
    std::shared_ptr<const Span> span_;
    uint64_t generation_ = 0;
  };

  Scope() : span_(std::make_shared<Token::Span>()) {}
  /// Ends the current span (if any) and opens a new one.
  void Begin();
  /// Ends the current span; nothing is open until the next Begin.
  void End();
  bool open() const { return span_->open; }
  /// The current span; a token taken while nothing is open is ended already.
  Token token() const { return Token(span_, span_->generation); }
  /// `fn` made to do nothing once the current span has ended (for callbacks of outside services).
  std::function<void()> Bind(std::function<void()> fn) const;
  /// Runs `fn` once when the current span ends (End, or the next Begin): what the span has
  /// earned and must keep even when it is cut short. At once when nothing is open.
  void OnEnd(std::function<void()> fn);

 private:
  std::shared_ptr<Token::Span> span_;
  std::vector<std::function<void()>> onEnd_;
};

}  // namespace brisolia
