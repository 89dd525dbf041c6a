// The stack of bound preference databases and the static calls that reach the top one.
#include "engine/store/pref_store.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_error.h"

namespace curbside {
namespace {

// The list is built on the first call, so a binding made during another file's static
// initialization still finds it ready. It holds plain pointers and owns none of the bindings.
std::vector<PrefStore::Binding*>& bindings() {
  static std::vector<PrefStore::Binding*> stack;
  return stack;
}

}  // namespace

PrefStore::Binding::Binding(PrefDatabase& database) : database_(&database) {
  bindings().push_back(this);
}

// Erased by identity, so a binding that ends out of order never leaves a dangling one on top.
PrefStore::Binding::~Binding() {
  // With A, B and C bound in that order, ending B leaves A and C, and C stays active.
  std::erase(bindings(), this);
}

PrefDatabase* PrefStore::active() {
  // The empty check must come first, since back() on an empty vector is undefined.
  return bindings().empty() ? nullptr : &bindings().back()->database();
}

PrefDatabase& PrefStore::require(std::string_view operation, std::optional<std::string_view> key) {
  if (PrefDatabase* database = active()) return *database;
  std::string call = "PrefStore::" + std::string(operation);
  // The key serves only this message: getInt on volume reads PrefStore::getInt("volume"), save
  // reads PrefStore::save(), and an empty key still shows as ("").
  call += key ? "(" + quotedKey(*key) + ")" : "()";
  throw EngineError(call +
                    " was called with no preference database bound; an Engine binds one "
                    "while it lives");
}

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t defaultValue) {
  // With nothing bound this throws; the default value is no fallback for a missing database.
  return require("getInt", key).getInt(key, defaultValue);
}
float PrefStore::getFloat(std::string_view key, float defaultValue) {
  return require("getFloat", key).getFloat(key, defaultValue);
}
std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) {
  return require("getString", key).getString(key, defaultValue);
}
void PrefStore::setInt(std::string_view key, std::int32_t value) {
  require("setInt", key).setInt(key, value);
}
void PrefStore::setFloat(std::string_view key, float value) {
  require("setFloat", key).setFloat(key, value);
}
void PrefStore::setString(std::string_view key, std::string_view value) {
  require("setString", key).setString(key, value);
}
bool PrefStore::hasKey(std::string_view key) {
  return require("hasKey", key).hasKey(key);
}
void PrefStore::deleteKey(std::string_view key) {
  require("deleteKey", key).deleteKey(key);
}
void PrefStore::deleteAll() {
  require("deleteAll").deleteAll();
}
bool PrefStore::save() {
  // False can only come from the database itself, because a missing one throws first.
  return require("save").save();
}

}  // namespace curbside
