// SceneService: loading scenes by name or build index, synchronously or asynchronously.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/build_list.h"
#include "engine/scene/scene_file.h"

namespace curbside {

class World;
class AssetLibrary;

// An asynchronous load. Progress reflects the work done and stops at 0.9 while activation is
// held; once allowed, the new scene replaces the current one at the start of a following frame.
class AsyncLoad {
 public:
  bool allowSceneActivation = true;

  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return name_; }
  int buildIndex() const { return index_; }

 private:
  friend class SceneService;
  enum class Stage { parse, build, ready, finished };
  Stage stage_ = Stage::parse;
  std::unique_ptr<SceneBuilder> builder_;
  std::string name_;
  int index_ = -1;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

class SceneService {
 public:
  SceneService(World& world, AssetLibrary& assets, BuildList buildList);

  // The running engine's service.
  static SceneService& current();

  // Replaces the scene before any hook of the next frame; false (and a log line) if unknown.
  bool loadScene(std::string_view name);
  bool loadScene(int buildIndex);
  // Null (and a log line) if the scene is unknown.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);

  int currentBuildIndex() const { return currentIndex_; }
  const std::string& currentName() const { return currentName_; }
  const BuildList& buildList() const { return buildList_; }

  // Builds and switches at once; for start-up and tests. False if the file does not load.
  bool loadNow(int buildIndex);
  // Builds a scene from text at once, replacing the current one; for tests and tools.
  bool loadFromText(const std::string& text, const std::string& name = "Test", int buildIndex = -1);

  // Frame loop: step 2 applies the scheduled switch and advances asynchronous loads; the end
  // of the frame schedules a synchronous request for the next frame's step 2.
  void applyPending();
  void endFrame();
  bool hasScheduledSwitch() const { return scheduled_ >= 0; }

  // Called after every switch (the engine saves the store here).
  std::function<void()> onSceneSwitched;
  // Objects an asynchronous load builds per frame.
  std::size_t asyncObjectsPerFrame = 4000;

  PrefabLookup prefabLookup();

 private:
  bool switchTo(SceneBuilder& builder, const std::string& name, int index, const char* mode);
  std::unique_ptr<SceneBuilder> makeBuilder(int index);
  int resolve(std::string_view name) const;

  World& world_;
  AssetLibrary& assets_;
  BuildList buildList_;
  int requested_ = -1, scheduled_ = -1;
  int currentIndex_ = -1;
  std::string currentName_ = "Untitled";
  std::vector<std::shared_ptr<AsyncLoad>> loads_;
};

}  // namespace curbside
