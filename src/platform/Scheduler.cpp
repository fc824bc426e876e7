#include "platform/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Sequence.h"

namespace brisolia {

double Scheduler::nextDue() const {
  return timed_.empty() ? std::numeric_limits<double>::infinity() : timed_.front().time;
}

namespace {
constexpr double kEpsilon = 1e-9;
}

bool Scheduler::DueBy(double now) const { return !timed_.empty() && timed_.front().time <= now + kEpsilon; }

double Scheduler::quietUntil() const { return nextDue() - kEpsilon; }

Scheduler::~Scheduler() {
  // Move everything out first: destroying a frame may release objects whose destructors look here.
  auto timed = std::move(timed_);
  auto slots = std::move(slots_);
  auto parked = std::move(parked_);
  for (const Due& due : timed)
    if (slots[due.slot].handle) slots[due.slot].handle.destroy();
  for (auto& [id, entry] : parked) entry.handle.destroy();
}

void Scheduler::Schedule(double dueTime, unsigned long long order, Entry entry) {
  size_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[slot] = std::move(entry);
  } else {
    slot = slots_.size();
    slots_.push_back(std::move(entry));
  }
  timed_.push_back({dueTime, order, slot});
  std::push_heap(timed_.begin(), timed_.end(), Later);
}

void Scheduler::Resume(std::coroutine_handle<> handle, double dueTime, Scope::Token scope) {
  Schedule(dueTime, next_++, Entry{handle, {}, {}, false, std::move(scope)});
}

void Scheduler::Call(double dueTime, std::function<void()> fn, Ref<Object> owner, Scope::Token scope) {
  // An owner already gone counts as gone; only no owner at all means "always".
  bool hasOwner = !owner.Is(nullptr);
  Schedule(dueTime, next_++, Entry{{}, std::move(fn), owner, hasOwner, std::move(scope)});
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
  Schedule(-1.0, next_++, std::move(entry));
}

void Scheduler::RunDue(double now) {
  if (timed_.empty() || timed_.front().time > now + kEpsilon) return;  // most frames: nothing due
  const auto limit = next_;  // entries made while this runs wait for the next pass
  // Those are taken out on the way and go back at the end, however this pass ends.
  struct PutBack {
    Scheduler& s;
    std::vector<Due> later;
    ~PutBack() {
      for (const Due& due : later) {
        s.timed_.push_back(due);
        std::push_heap(s.timed_.begin(), s.timed_.end(), Later);
      }
      later.clear();
      if (s.spareLater_.capacity() < later.capacity()) s.spareLater_.swap(later);
    }
  } putBack{*this, std::move(spareLater_)};
  spareLater_ = {};
  while (!timed_.empty() && timed_.front().time <= now + kEpsilon) {
    std::pop_heap(timed_.begin(), timed_.end(), Later);
    const Due due = timed_.back();
    timed_.pop_back();
    if (due.order >= limit) {
      putBack.later.push_back(due);
      continue;
    }
    Entry entry = std::move(slots_[due.slot]);
    slots_[due.slot] = {};
    freeSlots_.push_back(due.slot);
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
