// The level selection: one button per level, locked until the level before is completed or an
// unlock button opens it, scrolling in steps, and starting the chosen level in the gameplay scene.
// Also the generated level list that a scene can use instead.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/loading/scene_flow.h"
#include "game/progress/level_unlock_keys.h"

namespace curbside {

// The level selection: one button per level, locked until the level before is completed.
class LevelLockManager : public Behaviour {
 public:
  std::array<int, kUnlockKeyCount> levelLocks{};
  std::vector<Ref<Button>> buttons;  // levels 2 to 200, in order; level 1 is always open
  Ref<Scrollbar> moveSlider;
  float moveValue = 0.01f;
  Ref<curbside::SceneLoaderScript> SceneLoaderScript_Script;

  void awake() override;
  void start() override;
  void startLevel(int levelNumber);
  void unlockLevels(int number);
  void lockUnlock();
  void moveLeft();
  void moveRight();
  void backToMain();
  void backToShop();

  // The flag of level j + 2 as read when the component was created.
  int storedFlag(int j) const { return flags_.at(j); }

  static void reflect(TypeInfo<LevelLockManager>& t);

 private:
  // One flag per unlock key, in key order ("levelTwo" first): the named fields of the design,
  // kept as one table so they cannot drift from the keys.
  std::array<int, kUnlockKeyCount> flags_{};
};

// A level list generated from a template, which a scene can use instead of fixed buttons.
class LevelSelectionController : public Behaviour {
 public:
  int HowMuchLevels = 0;
  Ref<GameObject> LevelsTemplate;
  std::string UnlockedImage, LockedImage;  // sprite names
  std::vector<Ref<GameObject>> TotalLevels;
  int totalUnlockLevels = 0;

  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeInfo<LevelSelectionController>& t);
};

// One entry of the generated level list; its button starts that level.
class LevelNo : public Behaviour {
 public:
  int No = 0;

  void start() override;
  void SelectedLevNoIs();

  static void reflect(TypeInfo<LevelNo>& t);

 private:
  Ref<curbside::SceneLoaderScript> loader_;
};

void registerLevelSelectionTypes();

}  // namespace curbside
