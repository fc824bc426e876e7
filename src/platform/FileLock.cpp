#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"

namespace brisolia {

FileLock::FileLock(const std::string& path, Wait wait) {
  // Not inherited by programs the game starts, which would keep the lock after it ends.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    Log::Warn("cannot lock ", path, ": ", std::strerror(errno));
    return;
  }
  int rc;
  do rc = ::flock(fd_, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  busy_ = errno == EWOULDBLOCK;
  if (!busy_) Log::Warn("cannot lock ", path, ": ", std::strerror(errno));
  ::close(fd_);
  fd_ = -1;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace brisolia
