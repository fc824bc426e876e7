#pragma once
#include <coroutine>
#include <functional>
#include <map>
#include <vector>

#include "platform/Object.h"
#include "platform/Ref.h"
#include "platform/Scope.h"

namespace brisolia {

/// Resumes paused sequences and runs delayed calls on the main thread, in the order of
/// their due time (ties in the order they were scheduled).
class Scheduler {
 public:
  ~Scheduler();  // destroys the frames of sequences that never ended

  /// Resumes `handle` at `dueTime`; once `scope` has ended, its frame is destroyed instead.
  void Resume(std::coroutine_handle<> handle, double dueTime, Scope::Token scope = {});
  /// Runs `fn` at `dueTime`, unless `owner` is gone or `scope` has ended by then
  /// (no owner and no scope: it always runs).
  void Call(double dueTime, std::function<void()> fn, Ref<Object> owner = {}, Scope::Token scope = {});
  /// Parks a sequence until Wake(id).
  unsigned long long Park(std::coroutine_handle<> handle, Scope::Token scope = {});
  void Wake(unsigned long long id);

  /// Runs everything due at `now`. Entries scheduled while this runs wait for the next call.
  void RunDue(double now);
  size_t pendingCount() const { return timed_.size() + parked_.size(); }
  /// Due time of the earliest timed entry; infinity when none (parked sequences wait for Wake).
  double nextDue() const;
  /// Whether RunDue(now) would run something: it takes an entry a hair before its due time.
  bool DueBy(double now) const;
  /// Before this clock RunDue runs nothing.
  double quietUntil() const;

 private:
  struct Entry {
    std::coroutine_handle<> handle;
    std::function<void()> fn;
    Ref<Object> owner;
    bool hasOwner = false;
    Scope::Token scope;
  };
  // The timed entries: their due times in a heap (earliest first, ties in the order they were
  // scheduled), the entries themselves in slots that are used again: no node to allocate for
  // every pause of every sequence.
  struct Due {
    double time;
    unsigned long long order;
    size_t slot;
  };
  static bool Later(const Due& a, const Due& b) { return a.time != b.time ? a.time > b.time : a.order > b.order; }
  void Schedule(double dueTime, unsigned long long order, Entry entry);
  std::vector<Due> timed_;
  std::vector<Entry> slots_;
  std::vector<size_t> freeSlots_;
  std::vector<Due> spareLater_;  // RunDue's list of entries scheduled while it runs
  std::map<unsigned long long, Entry> parked_;
  unsigned long long next_ = 1;
};

/// Runs `fn` after `seconds` of game time on the main thread (skipped if `owner` is gone or
/// `scope` has ended by then; no owner means nothing to outlive).
void Invoke(double seconds, std::function<void()> fn, Ref<Object> owner = {}, Scope::Token scope = {});

}  // namespace brisolia
