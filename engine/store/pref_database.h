// The player's preferences: int, float and string values under string keys, kept in a SQLite file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/store/pref_value.h"

namespace curbside {

class PrefFile;

// Writes are visible at once; save() commits every change since the last save (sets, deletions,
// deleteAll) to the file in one transaction, synced to disk before it returns, so a saved value
// survives a crash or power cut and an unsaved one leaves the previous value. Changes that were
// never saved are dropped with the database; the engine saves on quit, pause and scene switch.
//
// Types are strict: a key holds the type it was last set with, and reading it as another type
// (getFloat on an int key too) returns the default and warns once per key and type until the key
// is written again.
//
// open() never throws. A file that cannot be read as a store (not SQLite, damaged, another
// program's tables, an unknown value type) is renamed to "<name>.unreadable-YYYYMMDD-HHMMSS"
// (with "-2", "-3"... if that is taken), a fresh store takes its place and one error line names
// both files. A single unreadable value only makes that key read as unset. If the file cannot be
// opened at all (permissions, a folder that cannot be created, another process holding it), the
// database works in memory and every save() fails with an error line; if it can still be read
// (a folder that is read-only), it starts from the saved values all the same.
class PrefDatabase {
 public:
  // The file's name inside the data folder ($XDG_DATA_HOME/curbside/ or --data-dir).
  static constexpr std::string_view kFileName = "prefs.db";

  static PrefDatabase open(std::filesystem::path file);
  // Nothing on disk: save() succeeds and writes nothing.
  static PrefDatabase inMemory();

  PrefDatabase(PrefDatabase&&) noexcept;
  PrefDatabase& operator=(PrefDatabase&&) noexcept;
  ~PrefDatabase();

  std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const;

  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // False (with one error line naming the file and the reason) when the file refused the
  // changes; they stay pending for the next save. Never throws.
  bool save();
  bool hasUnsavedChanges() const { return cleared_ || !changed_.empty(); }
  // Moves on with every value set to something new or deleted, so a reader that keeps what it
  // read reads again only when this moved. It starts from the clock: a database made later at
  // the same address does not pass for the one before.
  std::uint64_t changeCount() const { return changes_; }

  // Every key with its value, in key order, for state dumps and tools.
  const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }

  // The file behind the database; empty for an in-memory one.
  const std::filesystem::path& file() const { return path_; }

 private:
  PrefDatabase();
  template <typename T>
  T get(std::string_view key, T defaultValue) const;
  void put(std::string_view key, PrefValue value);
  void forgetWarnings(std::string_view key);
  static std::uint64_t firstChangeCount();

  std::filesystem::path path_;
  std::unique_ptr<PrefFile> file_;  // null in memory, or when the file could not be opened
  std::string openFailure_;
  std::map<std::string, PrefValue, std::less<>> values_;
  std::set<std::string, std::less<>> changed_;  // keys set or deleted since the last save
  bool cleared_ = false;                        // deleteAll since the last save
  std::uint64_t changes_ = firstChangeCount();
  mutable std::set<std::pair<std::string, std::size_t>> warned_;  // key, type read as
};

}  // namespace curbside
