// Scene files: JSON descriptions of object trees, validated whole before anything is built.
//
//   {"objects": [{"name": "Canvas", "tag": "Untagged", "active": true, "layer": 0,
//                 "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                 "components": [{"type": "Button", "enabled": true, "interactable": true}],
//                 "children": [...]},
//                {"prefab": "LoadingPanel", "name": "Loading"}]}
//
// References name a path from the scene root, optionally with a component type
// ("Canvas/Pause/Resume:Button"); assets are named ("Road"). A prefab node copies the prefab's
// tree in place; it may rename, move and activate it, and add children.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/detached_tree.h"
#include "engine/scene/load_context.h"

namespace curbside {

class AssetLibrary;

// Arrays and objects nest at most this deep in a scene or prefab file (an object with children
// takes two levels); the game's own scenes reach 16.
constexpr int kMaxSceneFileDepth = 64;

// Supplies prefab trees by name; the tree stays owned by the supplier.
using PrefabLookup = std::function<const GameObject*(const std::string& name, std::string& why)>;

// Builds a scene file's tree in steps, so an asynchronous load can spread the work over frames.
class SceneBuilder {
 public:
  SceneBuilder(std::filesystem::path file, AssetLibrary* assets, PrefabLookup prefabs);
  // Builds from text already in memory; `label` names it in error messages.
  static SceneBuilder fromText(std::string text, std::string label, AssetLibrary* assets,
                               PrefabLookup prefabs);

  // Reads and parses the file; false when it is missing or not JSON.
  bool parse();
  // Builds up to `maxObjects` more objects; true once every object is built.
  bool buildSome(std::size_t maxObjects);
  // Resolves references; true when the file had no errors. Then take() hands over the tree.
  bool finish();
  DetachedTree take() { return std::move(tree_); }

  // Share of the work done, 0..1: parsing counts as much as building a quarter of the objects.
  float progress() const;
  const std::vector<std::string>& errors() const { return context_.errors(); }
  const std::string& label() const { return label_; }

  // Runs every step at once.
  bool buildAll();

 private:
  struct Frame {
    const nlohmann::json* node;
    GameObject* parent;
    std::string parentPath;
  };
  void buildObject(const nlohmann::json& node, GameObject* parent, const std::string& parentPath);
  void buildComponent(const nlohmann::json& node, GameObject& object);
  void buildPrefabInstance(const nlohmann::json& node, GameObject* parent,
                           const std::string& parentPath);
  void applyObjectHeader(const nlohmann::json& node, GameObject& object);
  std::size_t countObjects(const nlohmann::json& objects) const;
  GameObject* lookupPath(const std::string& path, std::string& why);

  std::filesystem::path file_;
  std::string label_;
  std::string text_;
  bool haveText_ = false;
  AssetLibrary* assets_;
  PrefabLookup prefabs_;
  LoadContext context_;
  nlohmann::json document_;
  bool parsed_ = false;
  std::vector<Frame> stack_;
  std::size_t totalObjects_ = 0, builtObjects_ = 0;
  DetachedTree tree_;
  std::unordered_map<std::string, GameObject*> pathIndex_;
  bool pathIndexBuilt_ = false;
};

// Logs a failed load: one line per problem (the first few), then a summary naming the file.
void logLoadErrors(const SceneBuilder& builder);

}  // namespace curbside
