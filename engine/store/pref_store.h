// PrefStore: the static face of the preference database that the running engine has bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/pref_database.h"

namespace curbside {

// Every call forwards to the active database and throws EngineError when none is bound.
// Main thread only.
class PrefStore {
 public:
  // Makes a database the active one while it lives. Bindings nest: when one ends, the one bound
  // before it is active again, so an engine built inside a test restores the outer engine's.
  // The database must outlive the binding and stay where it is (not be moved from).
  class Binding {
   public:
    explicit Binding(PrefDatabase& database);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    PrefDatabase& database() const { return *database_; }

   private:
    PrefDatabase* database_;
  };

  // The active database, or null.
  static PrefDatabase* active();

  static std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0);
  static float getFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string getString(std::string_view key, std::string_view defaultValue = "");
  static void setInt(std::string_view key, std::int32_t value);
  static void setFloat(std::string_view key, float value);
  static void setString(std::string_view key, std::string_view value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();
  static bool save();

 private:
  static PrefDatabase& require(std::string_view operation,
                               std::optional<std::string_view> key = std::nullopt);
};

}  // namespace curbside
