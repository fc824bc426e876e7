#include "platform/MainThreadQueue.h"

namespace brisolia {

void MainThreadQueue::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      work_.push_back(std::move(fn));
      return;
    }
  }
  // Dropped outside the lock: its captures may be heavy to destroy.
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(work_);
  }
  for (auto& fn : work) fn();
}

void MainThreadQueue::Close() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(work_);
  }
}

bool MainThreadQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return !work_.empty();
}

}  // namespace brisolia
