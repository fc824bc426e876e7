#pragma once
#include <map>
#include <string>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brisolia {

/// Preferences in an SQLite file (WAL, one committed row per SetInt).
/// A file that cannot be read as a database is moved aside (kept, never deleted) and a fresh one is made.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  explicit SqlitePreferenceStore(const std::string& path);
  ~SqlitePreferenceStore() override;

  int GetInt(const std::string& key, int defaultValue) override;
  void SetInt(const std::string& key, int value) override;
  bool HasKey(const std::string& key) override { return cache_.count(key) > 0; }
  /// False when even a fresh database could not be made; values then live in memory only.
  bool persistent() const { return db_ != nullptr; }

 private:
  bool Open(const std::string& path);
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, int> cache_;
};

}  // namespace brisolia
