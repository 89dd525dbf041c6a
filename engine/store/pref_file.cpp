// Opening, checking, setting aside and committing the SQLite preference file.
#include "engine/store/pref_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/core/log.h"

namespace curbside {
namespace fs = std::filesystem;
namespace {

// Marks a file as ours, so a SQLite file of another program is never taken for an empty store.
constexpr int kApplicationId = 0x43757262;  // "Curb"
const std::string kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = " +
    std::to_string(kApplicationId) + ";";
// Past this many pages the log is folded into the database after a save (about 4 MiB).
constexpr int kFoldPages = 1000;
// Files SQLite may keep next to the database; they belong to it and travel with it.
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using LocalStatement = std::unique_ptr<sqlite3_stmt, Finalize>;

std::string quotedPath(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

std::string columnText(sqlite3_stmt* statement, int column) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

// SQLite's message, with the system's reason when a file operation failed.
std::string sqliteMessage(sqlite3* db) {
  std::string message = sqlite3_errmsg(db);
  int primary = sqlite3_extended_errcode(db) & 0xff;
  int systemError = sqlite3_system_errno(db);
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL) &&
      systemError != 0) {
    message += std::string(" (") + std::strerror(systemError) + ")";
  }
  return message;
}

// Runs one query, calling onRow for each row until it returns false; returns SQLITE_DONE when
// the rows ran out or onRow stopped, otherwise SQLite's error code.
template <typename OnRow>
int query(sqlite3* db, const char* sql, OnRow&& onRow) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  LocalStatement statement(raw);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (!onRow(raw)) return SQLITE_DONE;
  }
  return rc;
}

// What a look inside an opened file found: our store, an empty database, damaged or foreign
// content (set it aside), or a file that cannot be used now (locks, permissions, I/O).
enum class Verdict { ours, blank, unreadable, unusable };

struct Inspection {
  Verdict verdict = Verdict::ours;
  std::string reason;
  std::vector<PrefRow> rows;
  std::vector<std::string> rowWarnings;
};

bool failed(Inspection& in, sqlite3* db, int rc) {
  int primary = rc & 0xff;
  bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
  in.verdict = damaged ? Verdict::unreadable : Verdict::unusable;
  in.reason = sqliteMessage(db);
  return false;
}

bool unreadable(Inspection& in, std::string reason) {
  in.verdict = Verdict::unreadable;
  in.reason = std::move(reason);
  return false;
}

bool checkIntegrity(sqlite3* db, Inspection& in) {
  std::string problem;
  int rc = query(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
    problem = columnText(row, 0);
    return false;  // the first line is "ok" or the first problem
  });
  if (rc != SQLITE_DONE) return failed(in, db, rc);
  if (problem != "ok") return unreadable(in, "integrity check failed: " + problem);
  return true;
}

bool checkTables(sqlite3* db, Inspection& in) {
  int applicationId = 0;
  int rc = query(db, "PRAGMA application_id", [&](sqlite3_stmt* row) {
    applicationId = sqlite3_column_int(row, 0);
    return false;
  });
  if (rc != SQLITE_DONE) return failed(in, db, rc);
  if (applicationId != 0 && applicationId != kApplicationId) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "it belongs to another program (application id 0x%08x)",
                  static_cast<unsigned>(applicationId));
    return unreadable(in, reason);
  }

  std::string tables;
  bool hasPrefs = false;
  rc = query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name",
             [&](sqlite3_stmt* row) {
               std::string name = columnText(row, 0);
               hasPrefs = hasPrefs || name == "prefs";
               tables += (tables.empty() ? "" : ", ") + quotedKey(name);
               return true;
             });
  if (rc != SQLITE_DONE) return failed(in, db, rc);
  if (tables.empty()) {
    in.verdict = Verdict::blank;
    return false;
  }
  if (!hasPrefs) return unreadable(in, "it holds no prefs table (tables: " + tables + ")");

  std::vector<std::pair<std::string, int>> columns;  // name, position in the primary key
  rc = query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
    columns.emplace_back(columnText(row, 1), sqlite3_column_int(row, 5));
    return true;
  });
  if (rc != SQLITE_DONE) return failed(in, db, rc);
  const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
  if (columns != expected) {
    std::string found;
    for (auto& [name, key] : columns) found += (found.empty() ? "" : ", ") + quotedKey(name);
    return unreadable(in, "its prefs table has the wrong columns (" + found + ")");
  }
  return true;
}

std::string describeStored(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
      return "integer " + std::to_string(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
      return "real " + std::to_string(sqlite3_column_double(row, column));
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "blob";
    default:
      return "null";
  }
}

std::optional<PrefValue> readValue(std::string_view tag, sqlite3_stmt* row, int column) {
  int stored = sqlite3_column_type(row, column);
  if (tag == "int") {
    if (stored != SQLITE_INTEGER) return std::nullopt;
    std::int64_t value = sqlite3_column_int64(row, column);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return PrefValue(static_cast<std::int32_t>(value));
  }
  if (tag == "float") {
    // SQLite stores a NaN as NULL; it comes back as the NaN it was.
    if (stored == SQLITE_NULL) return PrefValue(std::numeric_limits<float>::quiet_NaN());
    if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return std::nullopt;
    double value = sqlite3_column_double(row, column);
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return std::nullopt;
    return PrefValue(static_cast<float>(value));
  }
  if (stored != SQLITE_TEXT) return std::nullopt;
  return PrefValue(columnText(row, column));
}

bool loadRows(sqlite3* db, Inspection& in) {
  std::string unknownType;
  int rc = query(db, "SELECT key, type, value FROM prefs", [&](sqlite3_stmt* row) {
    std::string key = columnText(row, 0);
    std::string tag = columnText(row, 1);
    if (tag != "int" && tag != "float" && tag != "string") {
      unknownType = "key " + quotedKey(key) + " has the unknown type " + quotedKey(tag);
      return false;
    }
    if (std::optional<PrefValue> value = readValue(tag, row, 2)) {
      in.rows.push_back({std::move(key), std::move(*value)});
    } else {
      in.rowWarnings.push_back("key " + quotedKey(key) + " holds an unreadable " + tag +
                               " value (" + describeStored(row, 2) + ")");
    }
    return true;
  });
  if (rc != SQLITE_DONE) return failed(in, db, rc);
  if (!unknownType.empty()) return unreadable(in, unknownType);
  return true;
}

// Looks inside under the write lock and, when the file is blank, makes it a store before letting
// go: two games opening one new folder at once cannot both find it blank. Read only, it just
// looks.
Inspection inspect(sqlite3* db, bool write = true) {
  Inspection in;
  int rc = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    failed(in, db, rc);
    return in;
  }
  if (checkIntegrity(db, in) && checkTables(db, in)) loadRows(db, in);
  if (in.verdict == Verdict::blank && write) {
    rc = sqlite3_exec(db, kCreateTable.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
      in.verdict = Verdict::ours;
    else
      failed(in, db, rc);
  }
  if (in.verdict == Verdict::ours) {
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) failed(in, db, rc);
  }
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (in.verdict != Verdict::ours) in.rows.clear();
  return in;
}

// A file's path as an SQLite URI.
std::string fileUri(const fs::path& path, const char* query) {
  std::string uri = "file:";
  for (char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// The values of a store that cannot be written here (a read-only folder cannot take the log's
// files beside it), read without writing anything; nothing when it cannot be read either.
std::optional<std::vector<PrefRow>> readOnly(const fs::path& path) {
  std::error_code ec;
  const bool logHoldsData = fs::file_size(path.string() + "-wal", ec) > 0 && !ec;
  // Without a log to apply, the file alone is the whole store.
  for (const char* query : {"mode=ro", logHoldsData ? nullptr : "immutable=1"}) {
    if (!query) continue;
    sqlite3* raw = nullptr;
    const std::string uri = fileUri(path, query);
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db(raw, &sqlite3_close_v2);
    if (rc != SQLITE_OK) continue;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    Inspection in = inspect(raw, false);
    if (in.verdict == Verdict::ours) return std::move(in.rows);
    if (in.verdict == Verdict::blank) return std::vector<PrefRow>();
  }
  return std::nullopt;
}

// A rename that never replaces an existing file; returns 0 or the errno.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Filesystems without RENAME_NOREPLACE: a hard link refuses to replace as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Moves the file to "<name>.unreadable-<time>", adding "-2", "-3"... when that name is taken,
// so an earlier set-aside file is never overwritten. Side files holding data go along with it.
bool moveAside(const fs::path& path, fs::path& target, std::string& error) {
  const std::string base = path.string() + ".unreadable-" + timestamp();
  for (int n = 1; n <= 1000; ++n) {
    target = n == 1 ? base : base + "-" + std::to_string(n);
    int result = renameNoReplace(path, target);
    if (result == EEXIST) continue;
    if (result != 0) {
      error = std::strerror(result);
      return false;
    }
    for (const char* suffix : kSideSuffixes) {
      fs::path side = path.string() + suffix;
      std::error_code ec;
      if (!fs::exists(side, ec)) continue;
      // A journal or log left behind would be replayed into the new, empty file. One that holds
      // nothing, and the log's index (rebuilt from the log), need not go along.
      const bool carriesData = std::string_view(suffix) != "-shm" && fs::file_size(side, ec) > 0;
      if (!carriesData || renameNoReplace(side, target.string() + suffix) != 0)
        fs::remove(side, ec);
    }
    return true;
  }
  error = "every name for it is taken";
  return false;
}

sqlite3* connect(const fs::path& path, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqliteMessage(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // The file is outside input: no triggers or views of its own run when we write to it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Until the write-ahead log is in use (and for good if it cannot be), the rollback journal:
  // EXTRA is FULL plus a sync of the folder once the journal is deleted, without which a power
  // cut right after a commit could bring the journal back and undo it.
  sqlite3_exec(db, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
  return db;
}

void logUnusable(const fs::path& path, const std::string& why) {
  Log::error("Preferences file " + quotedPath(path) + " could not be opened (" + why +
             "); preferences are kept in memory only and will not be saved");
}

}  // namespace

void PrefFile::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}
void PrefFile::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

PrefFile::~PrefFile() = default;

PrefFile::Opened PrefFile::open(const fs::path& path) {
  Opened out;
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) {
    out.failure = "its folder could not be created: " + ec.message();
    logUnusable(path, out.failure);
    return out;
  }

  std::string error;
  sqlite3* db = connect(path, error);
  if (!db) {
    out.failure = error;
    logUnusable(path, out.failure);
    return out;
  }
  std::unique_ptr<PrefFile> file(new PrefFile(db));
  Inspection in = inspect(db);

  if (in.verdict == Verdict::unusable) {
    out.failure = in.reason;
    file.reset();
    if (std::optional<std::vector<PrefRow>> rows = readOnly(path)) {
      Log::error("Preferences file " + quotedPath(path) + " can only be read (" + out.failure +
                 "); the saved preferences are loaded, but changes are kept in memory only and "
                 "will not be saved");
      out.rows = std::move(*rows);
      return out;
    }
    logUnusable(path, out.failure);
    return out;
  }
  if (in.verdict == Verdict::unreadable) {
    // Closed before it is renamed, without folding its log into it: both go aside as they are.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    file.reset();
    const std::string opening =
        "Preferences file " + quotedPath(path) + " could not be read (" + in.reason + "); ";
    fs::path aside;
    if (!moveAside(path, aside, error)) {
      out.failure = "it could not be read and could not be moved aside";
      Log::error(opening + "moving it to " + quotedPath(aside) + " failed (" + error +
                 "); preferences are kept in memory only and will not be saved");
      return out;
    }
    db = connect(path, error);
    if (db) {
      file.reset(new PrefFile(db));
      Inspection fresh = inspect(db);
      if (fresh.verdict != Verdict::ours) {
        error = fresh.reason;
        file.reset();
      }
      in.rows = std::move(fresh.rows);  // only another game starting at this moment saved any
    }
    if (!file || !file->prepare(error)) {
      out.failure = "a new file could not be created: " + error;
      Log::error(opening + "moved it to " + quotedPath(aside) + ", but " + out.failure +
                 "; preferences are kept in memory only and will not be saved");
      return out;
    }
    Log::error(opening + "moved it to " + quotedPath(aside) + " and started from defaults");
    out.rows = std::move(in.rows);
    out.file = std::move(file);
    return out;
  }

  if (!file->prepare(error)) {
    out.failure = error;
    logUnusable(path, out.failure);
    return out;
  }
  for (const std::string& warning : in.rowWarnings) {
    Log::warning("Preferences file " + quotedPath(path) + ": " + warning + "; it reads as unset");
  }
  out.rows = std::move(in.rows);
  out.file = std::move(file);
  return out;
}

bool PrefFile::prepare(std::string& error) {
  sqlite3* db = db_.get();
  useLog();
  auto make = [&](Statement& statement, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    bool ok =
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) == SQLITE_OK;
    statement.reset(raw);
    return ok;
  };
  if (make(begin_, "BEGIN IMMEDIATE") && make(commit_, "COMMIT") && make(rollback_, "ROLLBACK") &&
      make(upsert_,
           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
           "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value") &&
      make(erase_, "DELETE FROM prefs WHERE key = ?1") && make(eraseAll_, "DELETE FROM prefs")) {
    return true;
  }
  error = sqliteMessage(db);
  return false;
}

bool PrefFile::run(sqlite3_stmt* statement, std::string& error) {
  int rc = sqlite3_step(statement);
  bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) error = sqliteMessage(db_.get());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

bool PrefFile::write(const PrefChange& change, std::string& error) {
  sqlite3_stmt* statement = change.value ? upsert_.get() : erase_.get();
  sqlite3_bind_text64(statement, 1, change.key.data(), change.key.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
  if (change.value) {
    std::string_view tag = prefTypeName(*change.value);
    sqlite3_bind_text64(statement, 2, tag.data(), tag.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (auto* i = std::get_if<std::int32_t>(change.value)) {
      sqlite3_bind_int(statement, 3, *i);
    } else if (auto* f = std::get_if<float>(change.value)) {
      if (std::isnan(*f)) {
        sqlite3_bind_null(statement, 3);
      } else {
        sqlite3_bind_double(statement, 3, *f);
      }
    } else {
      const std::string& s = std::get<std::string>(*change.value);
      sqlite3_bind_text64(statement, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  return run(statement, error);
}

bool PrefFile::commit(bool clearAll, const std::vector<PrefChange>& changes, std::string& error) {
  // A log past its limit is folded into the database after this commit. The fold flushes the log
  // before anything else, which makes this commit durable too, so the commit skips its own flush
  // and the save stays at two.
  const bool fold = wal_ && logPages_ >= kFoldPages;
  if (fold) sqlite3_exec(db_.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  bool ok = run(begin_.get(), error) && (!clearAll || run(eraseAll_.get(), error));
  for (std::size_t i = 0; ok && i < changes.size(); ++i) ok = write(changes[i], error);
  ok = ok && run(commit_.get(), error);
  if (!ok && !sqlite3_get_autocommit(db_.get())) {
    std::string ignored;
    run(rollback_.get(), ignored);
  }
  if (fold) {
    ok = ok && foldLog(error);
    sqlite3_exec(db_.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  }
  return ok;
}

// Write-ahead logging with every commit flushed (synchronous FULL): a save is one append to the
// log and one flush of it, and survives a kill or a power cut once that flush returns. The log is
// folded into the database here (a log a killed run left behind), when it grows past its limit,
// and when the last connection closes. A file that cannot take a log (no -wal or -shm beside it)
// stays on its rollback journal.
void PrefFile::useLog() {
  sqlite3* db = db_.get();
  std::string mode;
  query(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) {
    mode = columnText(row, 0);
    return false;
  });
  wal_ = mode == "wal";
  if (!wal_) return;
  sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  // Our own hook replaces the automatic checkpoint, which would add its flushes to a save.
  sqlite3_wal_hook(
      db,
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<PrefFile*>(self)->logPages_ = pages;
        return SQLITE_OK;
      },
      this);
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // The first flush of a new log also syncs the folder, so a power cut keeps the log's name;
  // done here, it costs no save a flush.
  std::string ignored;
  flushLog(ignored);
}

bool PrefFile::flushLog(std::string& error) {
  sqlite3_file* log = nullptr;
  int rc = sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
  if (rc == SQLITE_OK && log && log->pMethods) rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
  if (rc == SQLITE_OK) return true;
  error = std::string("the log could not be flushed (") + sqlite3_errstr(rc) + ")";
  return false;
}

bool PrefFile::foldLog(std::string& error) {
  int rc =
      sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    logPages_ = 0;
    return true;
  }
  // Another connection held part of the log back: flush the log itself, so the commit is safe.
  return flushLog(error);
}

}  // namespace curbside
