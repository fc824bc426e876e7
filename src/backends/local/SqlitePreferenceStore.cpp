/*
 * Stores integer preferences in an SQLite table. The constructor reads the whole table into a map
 * and hands it to Replace; Persist later writes a batch of rows in one transaction. A damaged file
 * is moved aside and a new one started, while one that can't be opened for writing is read if
 * possible and left in place. After such a fallback db_ is null, and Persist then reports success
 * without writing.
 */
#include "backends/local/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <filesystem>

#include "platform/Log.h"

namespace brisolia {

namespace {

bool IsDamaged(int rc) {
  // Extended codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
  // 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// A stored value outside the int range (hand-edited, or written by something else) is clamped, with a line.
int ToInt(const char* key, sqlite3_int64 value) {
  if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
  const int clamped = value < 0 ? INT_MIN : INT_MAX;
  Log::Warn("preferences: stored \"", key, "\" is ", value, ", which does not fit; reading it as ", clamped);
  return clamped;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& path) : path_(path) {
  std::map<std::string, int> values;
  int rc = Open(path, Mode::ReadWrite, values);
  if (rc != SQLITE_OK && IsDamaged(rc)) {
    Log::Error("preferences: ", path, " is damaged (", sqlite3_errstr(rc), ")");
    if (MoveAside(path)) {
      // Drops rows that were read before the damage showed, so the new file and the map both start
      // empty.
      values.clear();
      rc = Open(path, Mode::ReadWrite, values);
    }
  }
  if (rc == SQLITE_OK) {
    Replace(std::move(values));
    return;
  }
  Close();
  // The file may be whole; keep it, and show the player what it holds while nothing can be saved.
  // A folder that cannot be written has no room for the shared-memory file either: then read it
  // as unchanging (a log of a crashed run would be missed, but nothing is written anyway).
  values.clear();
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  bool read = false;
  // A damaged or busy file is not tried read-only; the values then start empty.
  if (exists && !IsDamaged(rc) && !busy)
    read = Open(path, Mode::ReadOnly, values) == SQLITE_OK || Open(path, Mode::Unchanging, values) == SQLITE_OK;
  if (read) {
    Log::Error("preferences: cannot write ", path, " (", sqlite3_errstr(rc),
               "); read what it holds, and changes are kept in memory only this run");
  } else {
    values.clear();
    Log::Error("preferences: cannot open ", path, " (", sqlite3_errstr(rc), exists ? "); left the file as it is" : ")",
               ", values are kept in memory only this run");
  }
  // Closes the read-only connection too, because a null db_ is what tells Persist to leave changes
  // in memory.
  Close();
  Replace(std::move(values));
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

void SqlitePreferenceStore::Close() {
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlitePreferenceStore::MoveAside(const std::string& path) {
  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string aside = path + ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    Log::Error("preferences: cannot move ", path, " aside (", ec.message(), "); left it as it is");
    return false;
  }
  // The log and shared-memory files belong to the moved database and go with it, so they don't end
  // up beside the fresh one. A failure here is only logged, as the main file has already moved.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!std::filesystem::exists(path + suffix, ec)) continue;
    std::filesystem::rename(path + suffix, aside + suffix, ec);
    if (ec) Log::Error("preferences: cannot move ", path, suffix, " aside (", ec.message(), ")");
  }
  Log::Error("preferences: moved ", path, " to ", aside, " and started afresh");
  return true;
}

int SqlitePreferenceStore::Open(const std::string& path, Mode mode, std::map<std::string, int>& values) {
  Close();
  const bool readOnly = mode != Mode::ReadWrite;
  int rc;
  if (mode == Mode::Unchanging) {
    char* uri = sqlite3_mprintf("file:%q?immutable=1", path.c_str());
    rc = sqlite3_open_v2(uri, &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_free(uri);
  } else {
    rc = sqlite3_open_v2(path.c_str(), &db_,
                         readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  auto fail = [&](int code) {
    // Reads the detailed code before Close frees the handle. A failed open can still leave a
    // handle behind, so Close is needed in that case too.
    if (db_ && code != SQLITE_OK) code = sqlite3_extended_errcode(db_);
    Close();
    return code == SQLITE_OK ? SQLITE_ERROR : code;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  // FULL: in WAL mode NORMAL may lose the last commits on power loss; FULL syncs the log at each commit.
  const char* setup = readOnly ? "SELECT count(*) FROM sqlite_master;"
                               : "PRAGMA journal_mode=WAL;"
                                 "PRAGMA synchronous=FULL;"
                                 "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
  // Opening alone may not read the file, so a file that isn't a database can first show up as an
  // error here.
  if ((rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  sqlite3_stmt* select = nullptr;
  if ((rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr)) != SQLITE_OK)
    return fail(rc);
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    // SQLite allows NULL in a TEXT primary key, so such a row is possible and is skipped.
    if (!key) continue;
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER) {
      Log::Warn("preferences: stored \"", key, "\" is not an integer; its default applies");
      continue;
    }
    values[key] = ToInt(key, sqlite3_column_int64(select, 1));
  }
  // Finalized before the result is checked, so the statement is released on failure too and the
  // connection can close.
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return fail(rc);
  if (readOnly) return SQLITE_OK;
  if ((rc = sqlite3_prepare_v2(db_,
                               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, &upsert_, nullptr)) != SQLITE_OK)
    return fail(rc);
  return SQLITE_OK;
}

bool SqlitePreferenceStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqlitePreferenceStore::Persist(const std::vector<Row>& rows) {
  if (!db_) return true;  // memory only this run; the player has been told
  // Takes the write lock at the start, so a competing writer shows up before any row is written.
  // The rows are then committed together or not at all.
  bool ok = Exec("BEGIN IMMEDIATE");
  for (size_t i = 0; ok && i < rows.size(); ++i) {
    // A statement that has been stepped must be reset before it accepts new bindings.
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, rows[i].first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 2, rows[i].second);
    ok = sqlite3_step(upsert_) == SQLITE_DONE;
  }
  if (ok) sqlite3_reset(upsert_);
  ok = ok && Exec("COMMIT");
  if (ok) return true;
  // Copied first, because the reset and rollback below can replace the connection's error message.
  const std::string error = sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  // Autocommit is off only while a transaction is open. If BEGIN failed, or SQLite has already
  // rolled back by itself, there is nothing to undo.
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  std::string keys;
  for (const auto& row : rows) keys += (keys.empty() ? "" : ", ") + row.first;
  Log::Error("preferences: writing ", keys, " failed (", error, "); the change was undone");
  return false;
}

}  // namespace brisolia
