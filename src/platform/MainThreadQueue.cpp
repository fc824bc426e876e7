#include "platform/MainThreadQueue.h"

namespace brisolia {

MainThreadQueue::MainThreadQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MainThreadQueue::Post(std::function<void()> fn) {
  bool kept = false;
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      work_.push_back(std::move(fn));
      waiting_.store(true, std::memory_order_release);
      kept = true;
    }
  }
  // A dropped `fn` goes outside the lock: its captures may be heavy to destroy.
  if (kept && wake_) wake_();
}

void MainThreadQueue::Drain() {
  // Every frame asks; nearly always nothing came. A post racing this look is run next time, as
  // one that comes just after the lock would be.
  if (!waiting_.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(work_);
    waiting_.store(false, std::memory_order_relaxed);
  }
  for (auto& fn : work) fn();
}

void MainThreadQueue::Close() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(work_);
    waiting_.store(false, std::memory_order_relaxed);
  }
}

bool MainThreadQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool MainThreadQueue::pending() const {
  // Set and cleared under the lock with the list, so no lock here: asked every frame the clock might jump.
  return waiting_.load(std::memory_order_acquire);
}

}  // namespace brisolia
