#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/PreferenceStore.h"

namespace brisolia {

/// Preferences kept in memory (tests). Records every write in order.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  int GetInt(const std::string& key, int defaultValue) override;
  void SetInt(const std::string& key, int value) override;
  bool HasKey(const std::string& key) override { return values_.count(key) > 0; }
  const std::vector<std::pair<std::string, int>>& writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }

 private:
  std::map<std::string, int> values_;
  std::vector<std::pair<std::string, int>> writes_;
};

}  // namespace brisolia
