#pragma once
#include <memory>
#include <string>
#include <vector>

namespace brisolia {

class FileLock;

/// One running game per data folder. The game holds a lock on "brisolia.lock" there for its whole
/// run; a later start hands its notification over through "launches" (one id a line), which the
/// running game takes when it looks (a file status when nothing is waiting).
class SingleInstance {
 public:
  explicit SingleInstance(std::string dataDir);
  ~SingleInstance();

  /// True when this process now runs the folder's game; false when another one does.
  bool Acquire();
  /// A later start: leaves `notificationId` for the running game; false when it could not.
  bool HandOver(int notificationId);
  /// The ids handed over since the last call, oldest first.
  std::vector<int> TakeHandedOver();

 private:
  std::string dir_;
  std::unique_ptr<FileLock> lock_;
};

}  // namespace brisolia
