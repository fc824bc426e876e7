#include "platform/MemoryPreferenceStore.h"

namespace brisolia {

int MemoryPreferenceStore::GetInt(const std::string& key, int defaultValue) {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemoryPreferenceStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  writes_.emplace_back(key, value);
}

}  // namespace brisolia
