// Asset: shared content referenced by name from scene files (materials, meshes, clips, prefabs),
// loaded once and kept by the AssetLibrary; scene fields hold Refs to them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/scene/object.h"

namespace curbside {

class Asset : public Object {
 public:
  std::string name;
};

// Why a name cannot name a content file (empty, a path separator, "..", a leading dot, control
// characters), or nothing when it can. Every loader that maps names to files checks it.
std::optional<std::string> assetNameProblem(std::string_view name);

class AssetLibrary {
 public:
  // A loader returns the asset for a name, or null with the reason in error.
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;

  template <class T>
  void setLoader(Loader loader) {
    loaders_[std::type_index(typeid(T))] = std::move(loader);
  }
  // Adds an asset made in code; it wins over the loader for that name.
  template <class T>
  T& add(std::shared_ptr<T> asset) {
    T& ref = *asset;
    cache_[{std::type_index(typeid(T)), asset->name}] = std::move(asset);
    return ref;
  }
  template <class T>
  T* find(const std::string& name, std::string* error = nullptr) {
    return static_cast<T*>(find(std::type_index(typeid(T)), name, error));
  }
  Asset* find(std::type_index type, const std::string& name, std::string* error);
  void clear() { cache_.clear(); }

 private:
  std::map<std::type_index, Loader> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
};

}  // namespace curbside
