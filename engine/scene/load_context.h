// LoadContext: what field decoding needs while a scene file is read: where errors go (with file,
// object path and field), references to resolve once the whole tree exists, and the assets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace curbside {

class AssetLibrary;
class GameObject;

class LoadContext {
 public:
  // Resolves a found object to the referenced target, or returns an error text.
  using Binder = std::function<std::optional<std::string>(GameObject& found)>;

  LoadContext(std::string file, AssetLibrary* assets) : file_(std::move(file)), assets_(assets) {}

  void setLocation(std::string objectPath, std::string field) {
    objectPath_ = std::move(objectPath);
    field_ = std::move(field);
  }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  void setField(std::string field) { field_ = std::move(field); }

  // Records an error at the current location; loading goes on to find the others.
  void error(const std::string& message);
  const std::vector<std::string>& errors() const { return errors_; }
  bool failed() const { return !errors_.empty(); }

  // A reference to "path" (from the scene root), bound once every object exists.
  void deferReference(std::string path, Binder bind);
  AssetLibrary* assets() const { return assets_; }

  // Binds deferred references against the built tree; unresolved ones become errors.
  void resolveReferences(
      const std::function<GameObject*(const std::string& path, std::string& why)>& lookup);

 private:
  struct Pending {
    std::string path, objectPath, field;
    Binder bind;
  };
  std::string file_;
  AssetLibrary* assets_;
  std::string objectPath_, field_;
  std::vector<std::string> errors_;
  std::vector<Pending> pending_;
};

// Copies keep their internal references by mapping every original object to its copy. A
// copy fills the table first and reads it after, so the pairs are sorted once, on first read.
class RemapTable {
 public:
  // A second copy for the same original replaces the first.
  void add(const Object* original, Object* copy) {
    pairs_.push_back({original, copy});
    sorted_ = false;
  }
  Object* find(const Object* original) const;

 private:
  using Pair = std::pair<const Object*, Object*>;
  mutable std::vector<Pair> pairs_;
  mutable bool sorted_ = true;
};

}  // namespace curbside
