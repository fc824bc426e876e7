#pragma once
#include <string>
#include <vector>

#include "platform/PreferenceStore.h"

namespace brisolia {

/// Preferences kept in memory (tests). Records every write in order, and each write as it reaches the store.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  const std::vector<Row>& writes() const { return writes_; }
  /// One entry per write that reached the store: a batch is one entry.
  const std::vector<std::vector<Row>>& commits() const { return commits_; }
  void ClearWrites() {
    writes_.clear();
    commits_.clear();
  }
  /// While set, every write fails as on a full disk.
  void SetFailing(bool failing) { failing_ = failing; }

 protected:
  bool Persist(const std::vector<Row>& rows) override;

 private:
  std::vector<Row> writes_;
  std::vector<std::vector<Row>> commits_;
  bool failing_ = false;
};

}  // namespace brisolia
