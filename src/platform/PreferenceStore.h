#pragma once
#include <string>

namespace brisolia {

/// Persistent integers by text key. A set is durable when it returns.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int GetInt(const std::string& key, int defaultValue) = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
};

}  // namespace brisolia
