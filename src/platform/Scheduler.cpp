#include "platform/Scheduler.h"

#include <limits>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sequence.h"

namespace brisolia {

double Scheduler::nextDue() const {
  return timed_.empty() ? std::numeric_limits<double>::infinity() : timed_.begin()->first.first;
}

namespace {
constexpr double kEpsilon = 1e-9;
}

Scheduler::~Scheduler() {
  // Move everything out first: destroying a frame may release objects whose destructors look here.
  auto timed = std::move(timed_);
  auto parked = std::move(parked_);
  for (auto& [key, entry] : timed)
    if (entry.handle) entry.handle.destroy();
  for (auto& [id, entry] : parked) entry.handle.destroy();
}

void Scheduler::Resume(std::coroutine_handle<> handle, double dueTime, Scope::Token scope) {
  timed_.emplace(std::make_pair(dueTime, next_++), Entry{handle, {}, {}, false, std::move(scope)});
}

void Scheduler::Call(double dueTime, std::function<void()> fn, Ref<Object> owner, Scope::Token scope) {
  // An owner already gone counts as gone; only no owner at all means "always".
  bool hasOwner = !owner.Is(nullptr);
  timed_.emplace(std::make_pair(dueTime, next_++), Entry{{}, std::move(fn), owner, hasOwner, std::move(scope)});
}

unsigned long long Scheduler::Park(std::coroutine_handle<> handle, Scope::Token scope) {
  auto id = next_++;
  parked_.emplace(id, Entry{handle, {}, {}, false, std::move(scope)});
  return id;
}

void Scheduler::Wake(unsigned long long id) {
  auto it = parked_.find(id);
  if (it == parked_.end()) return;
  Entry entry = std::move(it->second);
  parked_.erase(it);
  // Resume with the next due pass, never inside whoever completed the result.
  timed_.emplace(std::make_pair(-1.0, next_++), std::move(entry));
}

void Scheduler::RunDue(double now) {
  const auto limit = next_;  // entries made while this runs wait for the next pass
  for (;;) {
    auto it = timed_.begin();
    while (it != timed_.end() && it->first.first <= now + kEpsilon && it->first.second >= limit) ++it;
    if (it == timed_.end() || it->first.first > now + kEpsilon) break;
    Entry entry = std::move(it->second);
    timed_.erase(it);
    if (!entry.scope.live()) {
      // Its span is over: the sequence ends here, its frame (and what it keeps alive) goes.
      if (entry.handle) entry.handle.destroy();
      continue;
    }
    if (entry.handle) {
      entry.handle.resume();
    } else if (!entry.hasOwner || entry.owner.get()) {
      entry.fn();
    }
  }
}

void Invoke(double seconds, std::function<void()> fn, Ref<Object> owner, Scope::Token scope) {
  auto& engine = Engine::Current();
  engine.scheduler().Call(engine.time() + seconds, std::move(fn), owner, std::move(scope));
}

// ---- Sequence plumbing ----

void Sequence::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("sequence ended by an exception: ", e.what());
  } catch (...) {
    Log::Error("sequence ended by an unknown exception");
  }
}

void Wait::await_suspend(SequenceHandle handle) const {
  auto& engine = Engine::Current();
  engine.scheduler().Resume(handle, engine.time() + seconds, handle.promise().scope);
}

void NextFrame::await_suspend(SequenceHandle handle) const {
  auto& engine = Engine::Current();
  // Due now, but scheduled during this frame's work, so it runs in this frame's pass at the
  // earliest if that pass has not begun, else in the next frame's pass. Make it strictly next frame:
  engine.scheduler().Resume(handle, engine.time() + 1e-6, handle.promise().scope);
}

namespace detail {
unsigned long long ParkForever(SequenceHandle handle) {
  return Engine::Current().scheduler().Park(handle, handle.promise().scope);
}
void WakeParked(unsigned long long id) {
  if (Engine::HasCurrent()) Engine::Current().scheduler().Wake(id);
}
}  // namespace detail

}  // namespace brisolia
