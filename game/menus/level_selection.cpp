// Level selection: lock state from the stored keys, starting and unlocking levels, the
// generated list.
#include "game/menus/level_selection.h"

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "game/audio/audio_manager.h"
#include "game/progress/global_strings.h"
#include "game/progress/level_in_play.h"
#include "game/progress/player_preferences.h"

namespace curbside {

// ---- lock manager ----

void LevelLockManager::awake() {
  const auto& keys = levelUnlockKeys();
  for (int j = 0; j < kUnlockKeyCount; ++j) flags_[j] = PrefStore::getInt(keys[j], 0);
  SceneLoaderScript_Script = getComponent<curbside::SceneLoaderScript>();
}

void LevelLockManager::start() {
  for (int j = 0; j < kUnlockKeyCount; ++j) levelLocks[j] = flags_[j];
  lockUnlock();
}

void LevelLockManager::lockUnlock() {
  if (buttons.size() < levelLocks.size()) {
    Log::error("LevelLockManager on \"" + gameObject().path() + "\" has " +
               std::to_string(buttons.size()) + " level buttons; levels 2 to 200 need " +
               std::to_string(levelLocks.size()));
  }
  for (std::size_t j = 0; j < levelLocks.size() && j < buttons.size(); ++j) {
    if (buttons[j]) buttons[j]->setInteractable(levelLocks[j] != 0);
  }
}

void LevelLockManager::startLevel(int levelNumber) {
  LevelInPlay::index = levelNumber;
  if (AudioManager::instance)
    AudioManager::instance->StopMusic(GlobalStringsContainer::MainMenuMusic);
  if (!SceneLoaderScript_Script) {
    Log::error("LevelLockManager on \"" + gameObject().path() +
               "\" has no loading bar on its object");
    return;
  }
  SceneLoaderScript_Script->LoadScene("Main 1", true);
}

void LevelLockManager::unlockLevels(int number) {
  if (number >= 0 && number < kUnlockKeyCount) PrefStore::setInt(levelUnlockKeys()[number], 1);
  SceneService::current().loadScene(SceneService::current().currentBuildIndex());
}

void LevelLockManager::moveLeft() {
  if (moveSlider) moveSlider->setValue(moveSlider->value() + moveValue);
}

void LevelLockManager::moveRight() {
  if (moveSlider) moveSlider->setValue(moveSlider->value() - moveValue);
}

void LevelLockManager::backToMain() {
  SceneService::current().loadScene("MainMenu");
}

void LevelLockManager::backToShop() {
  SceneService::current().loadScene(SceneService::current().currentBuildIndex() - 1);
}

void LevelLockManager::reflect(TypeInfo<LevelLockManager>& t) {
  t.field("buttons", &LevelLockManager::buttons)
      .field("moveSlider", &LevelLockManager::moveSlider)
      .field("moveValue", &LevelLockManager::moveValue);
  t.operation("startLevel", &LevelLockManager::startLevel)
      .operation("unlockLevels", &LevelLockManager::unlockLevels)
      .operation("lockUnlock", &LevelLockManager::lockUnlock)
      .operation("moveLeft", &LevelLockManager::moveLeft)
      .operation("moveRight", &LevelLockManager::moveRight)
      .operation("backToMain", &LevelLockManager::backToMain)
      .operation("backToShop", &LevelLockManager::backToShop);
}

// ---- generated list ----

void LevelSelectionController::onEnable() {
  if (!LevelsTemplate) {
    Log::error("LevelSelectionController on \"" + gameObject().path() + "\" has no LevelsTemplate");
    return;
  }
  for (int i = 0; i < HowMuchLevels; ++i) {
    GameObject& entry = world().instantiate(*LevelsTemplate, &transform());
    entry.setActive(true);
    if (Text* label = entry.getComponentInChildren<Text>(true)) label->text = std::to_string(i + 1);
    if (LevelNo* number = entry.getComponent<LevelNo>()) number->No = i;
  }
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  if (preferences.GetTotalLevelsInGame() == 1)
    preferences.SetTotalLevelsInGame(transform().childCount());
  TotalLevels.clear();
  for (Transform* child : transform().children()) TotalLevels.push_back(&child->gameObject());
  totalUnlockLevels = preferences.GetLevel();
  for (int a = 0; a < static_cast<int>(TotalLevels.size()); ++a) {
    if (!TotalLevels[a]) continue;
    bool open = a <= totalUnlockLevels;
    if (Button* button = TotalLevels[a]->getComponent<Button>()) button->setInteractable(open);
    if (Image* image = TotalLevels[a]->getComponent<Image>())
      image->setSprite(open ? UnlockedImage : LockedImage);
  }
}

void LevelSelectionController::onDisable() {
  for (Ref<GameObject>& entry : TotalLevels)
    if (entry) world().destroy(*entry);
  TotalLevels.clear();
}

void LevelSelectionController::reflect(TypeInfo<LevelSelectionController>& t) {
  t.field("HowMuchLevels", &LevelSelectionController::HowMuchLevels)
      .field("LevelsTemplate", &LevelSelectionController::LevelsTemplate)
      .field("UnlockedImage", &LevelSelectionController::UnlockedImage)
      .field("LockedImage", &LevelSelectionController::LockedImage);
}

void LevelNo::start() {
  loader_ = world().findObjectOfType<curbside::SceneLoaderScript>();
}

void LevelNo::SelectedLevNoIs() {
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  preferences.SetAutoPlayLevels(0);
  preferences.SetCurrentSelectedLevel(No);
  Log::info("###### " + std::to_string(No));
  if (loader_)
    loader_->LoadScene("GamePlay", true);
  else
    Log::error("LevelNo: the scene has no loading bar to load \"GamePlay\"");
}

void LevelNo::reflect(TypeInfo<LevelNo>& t) {
  t.field("No", &LevelNo::No);
  t.operation("SelectedLevNoIs", &LevelNo::SelectedLevNoIs);
}

void registerLevelSelectionTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<LevelLockManager>("LevelLockManager");
  types.add<LevelSelectionController>("LevelSelectionController");
  types.add<LevelNo>("LevelNo");
}

}  // namespace curbside
