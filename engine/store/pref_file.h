// The SQLite file behind a preference database: opening and checking it, setting an unreadable
// one aside, and committing changes. Internal to engine/store.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/pref_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace curbside {

struct PrefRow {
  std::string key;
  PrefValue value;
};

// One key to write; a null value deletes it.
struct PrefChange {
  std::string_view key;
  const PrefValue* value;
};

class PrefFile {
 public:
  struct Opened {
    std::unique_ptr<PrefFile> file;  // null when the file cannot be used at all
    std::vector<PrefRow> rows;
    std::string failure;  // why file is null
  };

  // Never throws. Logs one line when the file is set aside or cannot be used, and one warning
  // per stored value that cannot be read (that key alone reads as absent).
  static Opened open(const std::filesystem::path& path);

  ~PrefFile();
  PrefFile(const PrefFile&) = delete;
  PrefFile& operator=(const PrefFile&) = delete;

  // Applies everything in one transaction: all of it or, on failure, none of it, flushed to disk
  // with at most two flushes. On failure `error` holds SQLite's message.
  bool commit(bool clearAll, const std::vector<PrefChange>& changes, std::string& error);

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  explicit PrefFile(sqlite3* db) : db_(db) {}
  bool prepare(std::string& error);
  void useLog();
  bool flushLog(std::string& error);
  bool foldLog(std::string& error);
  bool write(const PrefChange& change, std::string& error);
  bool run(sqlite3_stmt* statement, std::string& error);

  std::unique_ptr<sqlite3, DbCloser> db_;
  Statement begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
  bool wal_ = false;  // on the write-ahead log, not the rollback journal
  int logPages_ = 0;  // pages in the log after the last commit
};

}  // namespace curbside
