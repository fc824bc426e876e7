#include "backends/local/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/Log.h"

namespace brisolia {

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& path) : path_(path) {
  if (Open(path)) return;
  // Keep the unreadable file for the player (or us) to recover; start afresh beside it.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    auto aside = path + ".corrupt-" + std::to_string(stamp);
    std::filesystem::rename(path, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::rename(path + suffix, aside + suffix, ec);
    Log::Error("preferences: ", path, " is not a readable database; moved it to ", aside, " and started afresh");
    if (Open(path)) return;
  }
  Log::Error("preferences: cannot open ", path, "; values are kept in memory only this run");
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

void SqlitePreferenceStore::Close() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlitePreferenceStore::Open(const std::string& path) {
  Close();
  cache_.clear();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (key) cache_[key] = static_cast<int>(sqlite3_column_int64(select, 1));
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE ||
      sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &upsert_, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  return true;
}

int SqlitePreferenceStore::GetInt(const std::string& key, int defaultValue) {
  auto it = cache_.find(key);
  return it == cache_.end() ? defaultValue : it->second;
}

void SqlitePreferenceStore::SetInt(const std::string& key, int value) {
  cache_[key] = value;
  if (!upsert_) return;
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(upsert_, 2, value);
  if (sqlite3_step(upsert_) != SQLITE_DONE)
    Log::Error("preferences: writing ", key, " failed: ", sqlite3_errmsg(db_));
}

}  // namespace brisolia
