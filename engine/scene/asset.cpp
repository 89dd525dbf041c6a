// Asset lookup: the cache first, then the loader registered for the type.
#include "engine/scene/asset.h"

namespace curbside {

Asset* AssetLibrary::find(std::type_index type, const std::string& name, std::string* error) {
  if (auto it = cache_.find({type, name}); it != cache_.end()) return it->second.get();
  auto loader = loaders_.find(type);
  if (loader == loaders_.end()) {
    if (error) *error = "no asset of that type is known";
    return nullptr;
  }
  std::string why;
  std::shared_ptr<Asset> asset = loader->second(name, why);
  if (!asset) {
    if (error) *error = why;
    return nullptr;
  }
  asset->name = name;
  Asset* raw = asset.get();
  cache_[{type, name}] = std::move(asset);
  return raw;
}

}  // namespace curbside
