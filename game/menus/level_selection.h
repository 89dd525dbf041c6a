// The level selection: one button per level, locked until the level before is completed or an
// unlock button opens it, scrolling in steps, and starting the chosen level in the gameplay scene.
// Each button shows how its level went, and the list opens at the next level to play. Also the
// generated level list that a scene can use instead.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/routines.h"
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

  // How a completed level went: a copy of this template goes onto its button, with children
  // "Stars/Star1".."Star3" (images) and "Best" (text).
  Ref<Button> firstLevelButton;  // level 1, which buttons leaves out
  Ref<GameObject> recordTemplate;
  Color earnedStarColor{0.949f, 0.718f, 0.020f, 1};
  Color missingStarColor{1, 1, 1, 0.25f};
  // The next level to play stands out in this colour, its number in the second.
  Color nextLevelColor{0.949f, 0.718f, 0.020f, 1};
  Color nextLevelTextColor{0.106f, 0.133f, 0.188f, 1};
  int levelsPerPage = 20;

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
  // Zero-based: the first level not yet completed (the last level once all are).
  int nextLevelToPlay() const;
  // "1:05.3" for 65.3 seconds.
  static std::string bestTimeText(float seconds);

  static void reflect(TypeInfo<LevelLockManager>& t);

 private:
  Button* levelButton(int levelIndex) const;
  void showRecords();
  // Scrolls to the page of the next level once the list has laid itself out.
  Routine openAtNextLevel();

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
