#pragma once
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/Object.h"
#include "platform/Scope.h"

namespace brisolia {

/// A timed sequence: a C++20 coroutine that starts eagerly (its steps before the
/// first pause run inside the call) and is resumed by the scheduler on the main thread.
/// Nothing cancels it from outside, except that a sequence that joined a Scope (InScope)
/// ends quietly at its first resume after that scope's span is over. A member sequence keeps
/// its object's memory valid until it ends, so it can run on after its object was destroyed
/// without touching freed memory; whatever it reaches through Ref<> reads as gone.
///
///   Sequence Grid::ReInit() { mask.SetEnabled(true); co_await Wait(0.3); ... }
///
/// Do not write coroutine lambdas with captures: the captures die with the lambda.
class Sequence {
 public:
  struct promise_type {
    std::shared_ptr<Object> keepAlive, keepAnchor;
    Scope::Token scope;  ///< the span this sequence belongs to (none: it runs to its end)
    promise_type() = default;
    template <class C, class... A>
    requires std::derived_from<std::remove_cvref_t<C>, Object>
    explicit promise_type(C& self, A&&...)
        : keepAlive(static_cast<Object&>(self).shared_from_this()),
          keepAnchor(static_cast<Object&>(self).KeepAlsoAlive()) {}
    Sequence get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
};

using SequenceHandle = std::coroutine_handle<Sequence::promise_type>;

/// Makes the running sequence belong to a scope's current span: once that span ends, the
/// sequence stops at its next resume. Does not pause.
struct InScope {
  Scope::Token token;
  explicit InScope(const Scope& scope) : token(scope.token()) {}
  explicit InScope(Scope::Token t) : token(std::move(t)) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(SequenceHandle handle) const noexcept {
    handle.promise().scope = token;
    return false;  // carry on at once
  }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time; resumes on the first frame at or after that time.
struct Wait {
  double seconds;
  explicit Wait(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(SequenceHandle handle) const;
  void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(SequenceHandle handle) const;
  void await_resume() const noexcept {}
};

/// The outcome of an operation that completes later: a value, or an error text.
template <class T>
struct Result {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
  static Result Ok(T v) { return Result{std::move(v), {}}; }
  static Result Fail(std::string e) { return Result{std::nullopt, std::move(e)}; }
};

namespace detail {
/// Resumes a waiting sequence on the main thread (through the current engine's scheduler).
unsigned long long ParkForever(SequenceHandle handle);
void WakeParked(unsigned long long id);
}  // namespace detail

/// A pending result that a sequence can co_await. Completed once, on the main thread;
/// later completions are ignored.
template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}
  void Complete(T value) { Finish(Result<T>::Ok(std::move(value))); }
  void Fail(std::string error) { Finish(Result<T>::Fail(std::move(error))); }
  bool done() const { return state_->result.has_value(); }

  bool await_ready() const noexcept { return done(); }
  void await_suspend(SequenceHandle handle) const { state_->waiter = detail::ParkForever(handle); }
  Result<T> await_resume() const { return *state_->result; }

 private:
  struct State {
    std::optional<Result<T>> result;
    unsigned long long waiter = 0;
  };
  void Finish(Result<T> result) {
    if (state_->result) return;
    state_->result = std::move(result);
    if (state_->waiter) detail::WakeParked(std::exchange(state_->waiter, 0));
  }
  std::shared_ptr<State> state_;
};

}  // namespace brisolia
