/*
 * Uses two locks in the data folder: one kept in a member for as long as this object lives,
 * marking the running game, and a short one around each access to the file of waiting ids.
 * HandOver appends to that file; TakeHandedOver reads and empties it.
 */
#include "app/SingleInstance.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/FileLock.h"
#include "platform/Log.h"

namespace brisolia {

namespace {
constexpr const char* kLock = "/brisolia.lock";
constexpr const char* kLaunches = "/launches";
}  // namespace

SingleInstance::SingleInstance(std::string dataDir) : dir_(std::move(dataDir)) {}
// Defined here because unique_ptr needs the complete FileLock, which the header only declares.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire() {
  lock_ = std::make_unique<FileLock>(dir_ + kLock, FileLock::Wait::No);
  // A lock that cannot be made at all (an unwritable folder) does not stop the game; only another game does.
  return lock_->held() || !lock_->busy();
}

bool SingleInstance::HandOver(int notificationId) {
  FileLock turn(dir_ + kLaunches + ".lock");
  std::ofstream out(dir_ + kLaunches, std::ios::app);
  out << notificationId << '\n';
  // Flushed before the test, so that a failed write shows in the result.
  out.flush();
  return static_cast<bool>(out);
}

std::vector<int> SingleInstance::TakeHandedOver() {
  const std::string path = dir_ + kLaunches;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) return {};
  // Held over both reading and emptying: an id appended between the two would be lost.
  FileLock turn(path + ".lock");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::ofstream(path, std::ios::trunc);  // taken: the next look finds nothing
  std::vector<int> ids;
  std::string line;
  while (std::getline(text, line)) {
    int id = -1;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    // "12x" stops before the end of the line and is skipped; the ids around it still count.
    if (error != std::errc() || end != line.data() + line.size() || id < 0) {
      Log::Warn("launches: '", line, "' is not a notification id; ignored");
      continue;
    }
    ids.push_back(id);
  }
  return ids;
}

}  // namespace brisolia
