// The render layer's asset loaders and component types, and the checks every content loader
// shares: safe asset names and bounded JSON files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/asset.h"
#include "engine/scene/engine.h"

namespace curbside {

// Names of the meshes that exist without a file, each unit-sized and centred on the origin:
// "Box" 1 x 1 x 1, "Plane" 1 x 1 facing up, "Cylinder" diameter 1 and height 1 along y,
// "Sphere" diameter 1, "Wheel" diameter 1 and width 0.25 with its axle along x.
inline constexpr const char* kBuiltInMeshes[] = {"Box", "Plane", "Cylinder", "Sphere", "Wheel"};

// Registers loaders in engine.assets():
//   Mesh      the built-in names above
//   Texture   content/textures/<name>.png (at most kMaxTextureSize on a side), with optional
//             content/textures/<name>.json {"filter": "point|bilinear|trilinear",
//             "wrap": "repeat|clamp", "mipmaps": true}
//   Material  content/materials/<name>.json {"color": [r, g, b, a] or "#rrggbb", "texture": name,
//             "textureScale": [x, y], "textureOffset": [x, y], "shader": "lit|unlit",
//             "floats": {"name": 0.5}, "colors": {"name": [r, g, b]}}
//   Sprite    content/sprites/<name>.json {"texture": name, "rect": [x, y, w, h],
//             "pivot": [x, y], "pixelsPerUnit": 100}, or else the whole texture of that name
// Each asset loads once; later references to the same name get the same asset.
void installRenderAssets(Engine& engine);

// MeshRenderer, Camera, Light and RenderSettings; safe to call again.
void registerRenderTypes();

// Where a named asset's file lives (content/<folder>/<name><extension>), or nothing with the
// reason: a name that cannot name a file, or no content folder.
std::optional<std::filesystem::path> contentFile(const Engine& engine, const std::string& name,
                                                 const char* folder, const char* extension,
                                                 std::string& why);

// Reads a content file of at most maxBytes whole; nothing, with error set to "<path>: what is
// wrong", when it cannot.
std::optional<std::string> readContentText(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& error);

// Reads a JSON content file of at most maxBytes, nested at most 32 deep; nothing, with error set
// to "<path>: what is wrong", when it cannot.
std::optional<nlohmann::json> readContentJson(const std::filesystem::path& path,
                                              std::size_t maxBytes, std::string& error);

// Makes one content file into an asset; null, with "<file>: what is wrong" in error, when the
// file does not hold together.
template <class T>
using JsonAssetParser = std::shared_ptr<T> (*)(const nlohmann::json& doc, const std::string& file,
                                               std::string& error);

// One JSON content asset: content/<folder>/<name>.json (at most maxBytes), checked by `parse`
// and named after its file; null with the reason in why.
template <class T>
std::shared_ptr<T> loadJsonAsset(Engine& engine, const std::string& folder, std::size_t maxBytes,
                                 JsonAssetParser<T> parse, const std::string& name,
                                 std::string& why) {
  if (auto problem = assetNameProblem(name)) {
    why = *problem;
    return nullptr;
  }
  if (engine.options().contentDir.empty()) {
    why = "there is no content folder to load " + folder + " from";
    return nullptr;
  }
  const std::filesystem::path file = engine.options().contentDir / folder / (name + ".json");
  std::optional<nlohmann::json> doc = readContentJson(file, maxBytes, why);
  if (!doc) return nullptr;
  std::shared_ptr<T> asset = parse(*doc, file.string(), why);
  if (asset) asset->name = name;
  return asset;
}

// The loader JSON content types share: assets of type T come from loadJsonAsset.
template <class T>
void setJsonAssetLoader(Engine& engine, std::string folder, std::size_t maxBytes,
                        JsonAssetParser<T> parse) {
  Engine* e = &engine;
  engine.assets().setLoader<T>(
      [e, folder = std::move(folder), maxBytes, parse](const std::string& name,
                                                       std::string& why) -> std::shared_ptr<Asset> {
        return loadJsonAsset<T>(*e, folder, maxBytes, parse, name, why);
      });
}

}  // namespace curbside
