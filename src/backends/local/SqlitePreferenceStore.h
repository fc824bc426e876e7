#pragma once
#include <map>
#include <string>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brisolia {

/// Preferences in an SQLite file: WAL with full sync, so a write that returned survives a kill and a
/// power loss; every write (one set, or a whole batch) is one transaction.
/// Only a file SQLite itself calls not a database or corrupt is moved aside (kept, never deleted) for a
/// fresh one. Any other failure to open (disk full, a lock held, a read-only folder) leaves the file
/// alone: values are read from it if possible and live in memory only for this run.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  explicit SqlitePreferenceStore(const std::string& path);
  ~SqlitePreferenceStore() override;

  /// False when the file could not be opened for writing; values then live in memory only.
  bool persistent() const override { return db_ != nullptr; }

 protected:
  bool Persist(const std::vector<Row>& rows) override;

 private:
  enum class Mode { ReadWrite, ReadOnly, Unchanging };
  /// SQLITE_OK, or the code of the step that failed.
  int Open(const std::string& path, Mode mode, std::map<std::string, int>& values);
  bool MoveAside(const std::string& path);
  void Close();
  bool Exec(const char* sql);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace brisolia
