#pragma once
#include <string>

namespace brisolia {

/// An exclusive advisory lock (flock) on a side file, held until the object goes. Processes that
/// share a data folder take turns through it; the system drops it when the holder dies.
class FileLock {
 public:
  enum class Wait { Yes, No };
  /// `Wait::No`: gives up at once when another process holds the lock.
  explicit FileLock(const std::string& path, Wait wait = Wait::Yes);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  /// Another process holds it (only with Wait::No); false for other failures, which are logged.
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace brisolia
