#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace brisolia {

/// Work that other threads hand to the main thread. Shared between the engine and those threads,
/// so that a thread still posting while the engine is torn down reaches a closed queue, not freed memory.
class MainThreadQueue {
 public:
  /// `wake`, when given, is called after each post that is kept (from the posting thread, outside
  /// the queue's lock): it wakes a main thread that sleeps until something is due.
  explicit MainThreadQueue(std::function<void()> wake = {});
  /// Thread-safe. Once the queue is closed, `fn` is dropped.
  void Post(std::function<void()> fn);
  /// Main thread: runs what was posted so far, in order.
  void Drain();
  /// Drops what waits and every later post (the engine does this first when it is destroyed).
  void Close();
  bool closed() const;
  /// Thread-safe. Something was posted and not yet drained (the virtual clock may not jump then).
  bool pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> work_;
  std::atomic<bool> waiting_{false};  // work_ holds something (set and cleared under the lock)
  bool closed_ = false;
  const std::function<void()> wake_;
};

}  // namespace brisolia
