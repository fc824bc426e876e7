#pragma once
#include <coroutine>
#include <functional>
#include <map>
#include <vector>

#include "platform/Object.h"
#include "platform/Ref.h"

namespace brisolia {

/// Resumes paused sequences and runs delayed calls on the main thread, in the order of
/// their due time (ties in the order they were scheduled).
class Scheduler {
 public:
  ~Scheduler();  // destroys the frames of sequences that never ended

  void Resume(std::coroutine_handle<> handle, double dueTime);
  /// Runs `fn` at `dueTime`, unless `owner` is gone by then (a null owner never is).
  void Call(double dueTime, std::function<void()> fn, Ref<Object> owner = {});
  /// Parks a sequence until Wake(id).
  unsigned long long Park(std::coroutine_handle<> handle);
  void Wake(unsigned long long id);

  /// Runs everything due at `now`. Entries scheduled while this runs wait for the next call.
  void RunDue(double now);
  size_t pendingCount() const { return timed_.size() + parked_.size(); }
  /// Due time of the earliest timed entry; infinity when none (parked sequences wait for Wake).
  double nextDue() const;

 private:
  struct Entry {
    std::coroutine_handle<> handle;
    std::function<void()> fn;
    Ref<Object> owner;
    bool hasOwner = false;
  };
  std::multimap<std::pair<double, unsigned long long>, Entry> timed_;
  std::map<unsigned long long, std::coroutine_handle<>> parked_;
  unsigned long long next_ = 1;
};

/// Runs `fn` after `seconds` of game time on the main thread (skipped if `owner` is gone).
void Invoke(double seconds, std::function<void()> fn, Ref<Object> owner = {});

}  // namespace brisolia
