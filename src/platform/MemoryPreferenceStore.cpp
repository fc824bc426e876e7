/*
 * Records each batch both row by row and whole, or refuses it untouched.
 */
#include "platform/MemoryPreferenceStore.h"

namespace brisolia {

bool MemoryPreferenceStore::Persist(const std::vector<Row>& rows) {
  if (failing_) return false;
  writes_.insert(writes_.end(), rows.begin(), rows.end());
  commits_.push_back(rows);
  return true;
}

}  // namespace brisolia
