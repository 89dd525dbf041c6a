// Asset lookup: the cache first, then the loader registered for the type.
#include "engine/scene/asset.h"

namespace curbside {

std::optional<std::string> assetNameProblem(std::string_view name) {
  if (name.empty()) return "an asset name cannot be empty";
  if (name.front() == '.') return "an asset name cannot start with a dot";
  // Refuses two dots in a row anywhere, so "a..b" fails as well as a parent folder.
  if (name.find("..") != std::string_view::npos) return "an asset name cannot contain \"..\"";
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and look like control characters;
    // the cast lets UTF-8 names through.
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "an asset name cannot contain a path separator";
    if (byte < 0x20 || byte == 0x7F) return "an asset name cannot contain control characters";
  }
  return std::nullopt;
}

Asset* AssetLibrary::find(std::type_index type, const std::string& name, std::string* error) {
  if (auto it = cache_.find({type, name}); it != cache_.end()) return it->second.get();
  auto loader = loaders_.find(type);
  if (loader == loaders_.end()) {
    if (error) *error = "no asset of that type is known";
    return nullptr;
  }
  std::string why;
  std::shared_ptr<Asset> asset = loader->second(name, why);
  // A failed load is not cached, so the next find for that name runs the loader again.
  if (!asset) {
    if (error) *error = why;
    return nullptr;
  }
  asset->name = name;
  // Taken before the move below leaves asset empty; the cache then owns the object.
  Asset* raw = asset.get();
  cache_[{type, name}] = std::move(asset);
  return raw;
}

}  // namespace curbside
