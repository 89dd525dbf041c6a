// Preference values in memory, the changes pending since the last save, and saving them.
#include "engine/store/pref_database.h"

#include <bit>
#include <chrono>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/store/pref_file.h"
#include "engine/store/pref_write_through.h"

namespace curbside {
namespace {

// Bitwise for floats: -0 differs from 0, and a NaN stored again is no change.
bool sameValue(const PrefValue& a, const PrefValue& b) {
  // A change of type is a change even for equal numbers: int 1 and float 1.0 differ.
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// The numbers must follow the order of the alternatives in PrefValue: get passes them to
// prefTypeName, and forgetWarnings counts through the variant's indexes to erase them.
template <typename T>
constexpr std::size_t kTypeIndex = std::is_same_v<T, std::int32_t> ? 0
                                   : std::is_same_v<T, float>      ? 1
                                                                   : 2;

}  // namespace

// These are defaulted here and not in the header, where PrefFile is just declared; destroying the
// unique_ptr to it needs the full type.
PrefDatabase::PrefDatabase() = default;
PrefDatabase::PrefDatabase(PrefDatabase&&) noexcept = default;
PrefDatabase& PrefDatabase::operator=(PrefDatabase&&) noexcept = default;
PrefDatabase::~PrefDatabase() = default;

PrefDatabase PrefDatabase::open(std::filesystem::path file) {
  PrefDatabase db;
  db.path_ = std::move(file);
  PrefFile::Opened opened = PrefFile::open(db.path_);
  db.file_ = std::move(opened.file);
  // Kept for save(), which reports it whenever there are changes and no open file.
  db.openFailure_ = std::move(opened.failure);
  // Rows go straight into the map and not through put, so loaded values do not count as unsaved
  // changes.
  for (PrefRow& row : opened.rows) db.values_.emplace(std::move(row.key), std::move(row.value));
  return db;
}

PrefDatabase PrefDatabase::inMemory() {
  // The empty path is what marks a database as memory only; save() tests for it.
  return PrefDatabase();
}

template <typename T>
T PrefDatabase::get(std::string_view key, T defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* value = std::get_if<T>(&it->second)) return *value;
  // The insertion succeeds just the first time for this key and type, which limits the warning to
  // one. A missing key returned earlier and does not warn.
  if (warned_.emplace(std::string(key), kTypeIndex<T>).second) {
    Log::warning("Preference " + quotedKey(key) + " holds " +
                 (it->second.index() == 0 ? "an " : "a ") + std::string(prefTypeName(it->second)) +
                 " but was read as " + (kTypeIndex<T> == 0 ? "an " : "a ") +
                 std::string(prefTypeName(kTypeIndex<T>)) + "; returning the default");
  }
  return defaultValue;
}

std::int32_t PrefDatabase::getInt(std::string_view key, std::int32_t defaultValue) const {
  return get<std::int32_t>(key, defaultValue);
}

float PrefDatabase::getFloat(std::string_view key, float defaultValue) const {
  return get<float>(key, defaultValue);
}

std::string PrefDatabase::getString(std::string_view key, std::string_view defaultValue) const {
  return get<std::string>(key, std::string(defaultValue));
}

// Records which key changed, not the value. Setting a key to 1 and then 2 before a save leaves one
// entry in changed_, and save() picks up the 2.
void PrefDatabase::put(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (sameValue(it->second, value)) return;  // unchanged keys are not rewritten
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  changed_.emplace(key);
  // The key may now hold another type, so a mismatch should be reported afresh.
  forgetWarnings(key);
  ++changes_;
}

void PrefDatabase::setInt(std::string_view key, std::int32_t value) {
  put(key, value);
}
void PrefDatabase::setFloat(std::string_view key, float value) {
  put(key, value);
}
void PrefDatabase::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

bool PrefDatabase::hasKey(std::string_view key) const {
  return values_.contains(key);
}

void PrefDatabase::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // The key stays in changed_ though its value is gone; save() reads that combination as a
  // deletion.
  changed_.emplace(key);
  forgetWarnings(key);
  ++changes_;
}

void PrefDatabase::deleteAll() {
  values_.clear();
  // The cleared_ flag covers every key, so single changes made before it no longer matter. Keys
  // set afterwards are collected again and saved on top of the clearing.
  changed_.clear();
  warned_.clear();
  cleared_ = true;
  ++changes_;
}

std::uint64_t PrefDatabase::firstChangeCount() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void PrefDatabase::forgetWarnings(std::string_view key) {
  if (warned_.empty()) return;
  for (std::size_t type = 0; type < std::variant_size_v<PrefValue>; ++type) {
    warned_.erase({std::string(key), type});
  }
}

bool PrefDatabase::save() {
  if (!hasUnsavedChanges()) return true;
  if (path_.empty()) {
    // With no file behind it, the changes are just marked as saved; the values stay.
    changed_.clear();
    cleared_ = false;
    return true;
  }
  const std::string failure = "Could not save preferences to \"" + path_.string() + "\": ";
  if (!file_) {
    Log::error(failure + "the file could not be opened (" + openFailure_ +
               "); the changes stay in memory");
    return false;
  }
  std::vector<PrefChange> changes;
  changes.reserve(changed_.size());
  for (const std::string& key : changed_) {
    auto it = values_.find(key);
    // A null pointer stands for a deleted key. The others point into values_, so the map must not
    // change until commit returns.
    changes.push_back({key, it == values_.end() ? nullptr : &it->second});
  }
  std::string error;
  // On failure neither changed_ nor cleared_ is touched, so the next save sends the same changes
  // again along with newer ones.
  if (!file_->commit(cleared_, changes, error)) {
    Log::error(failure + error + "; the changes stay pending for the next save");
    return false;
  }
  // Both are reset together and only after the commit went through, since hasUnsavedChanges()
  // looks at the two of them.
  changed_.clear();
  cleared_ = false;
  writeThroughSavedFile(path_);
  return true;
}

}  // namespace curbside
