// Level selection: lock state from the stored keys, each level's record, starting and unlocking
// levels, the generated list.
#include "game/menus/level_selection.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "game/audio/audio_manager.h"
#include "game/progress/global_strings.h"
#include "game/progress/level_in_play.h"
#include "game/progress/level_records.h"
#include "game/progress/player_preferences.h"

namespace curbside {

// ---- lock manager ----

void LevelLockManager::awake() {
  // A key that was never stored reads as 0, so its level starts locked. Entry j belongs to level j
  // + 2, since level 1 has no key.
  const auto& keys = levelUnlockKeys();
  for (int j = 0; j < kUnlockKeyCount; ++j) flags_[j] = PrefStore::getInt(keys[j], 0);
  SceneLoaderScript_Script = getComponent<curbside::SceneLoaderScript>();
}

// levelLocks must be filled first, because both lockUnlock() and nextLevelToPlay() read it rather
// than flags_. flags_ keeps the values as loaded, whatever later happens to the public table.
void LevelLockManager::start() {
  for (int j = 0; j < kUnlockKeyCount; ++j) levelLocks[j] = flags_[j];
  lockUnlock();
  showRecords();
  startRoutine(openAtNextLevel());
}

// Maps a zero-based level index to its button: 0 is firstLevelButton, and index 5 (level 6) is
// buttons[4]. The result is null for an unset reference or an index past the end of the list, so
// callers have to check it. A negative index other than through 0 is not expected.
Button* LevelLockManager::levelButton(int levelIndex) const {
  if (levelIndex == 0) return firstLevelButton.get();
  const auto j = static_cast<std::size_t>(levelIndex - 1);
  return j < buttons.size() ? buttons[j].get() : nullptr;
}

int LevelLockManager::nextLevelToPlay() const {
  const int levelCount = kUnlockKeyCount + 1;
  // Entry i of levelLocks opens the level after index i, so a set flag counts as proof that level
  // i was completed. With levelLocks[0] set, levelLocks[1] clear and no completed record for index
  // 1, the result is 1, which is level 2.
  for (int i = 0; i < levelCount; ++i) {
    // A save from before the records knows a level was completed by the unlock of the next one.
    const bool nextOpen = i < kUnlockKeyCount && levelLocks[i] != 0;
    // The last level has no following key, so its record alone decides.
    if (!nextOpen && !LevelRecords::read(i).completed()) return i;
  }
  return levelCount - 1;
}

std::string LevelLockManager::bestTimeText(float seconds) {
  // Rounding to tenths before splitting lets a carry reach the minutes: 59.96 s becomes 600 tenths
  // and prints "1:00.0", not "0:60.0". For 65.3 s the 653 tenths split into 653 / 600 = 1, 65 % 60
  // = 5 and 653 % 10 = 3. Negative times count as 0.
  const long tenths = std::lround(std::max(0.0f, seconds) * 10.0f);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

void LevelLockManager::showRecords() {
  const int next = nextLevelToPlay();
  // The highlight comes before the template check, so it still appears when no records can be
  // shown.
  if (Button* button = levelButton(next)) {
    button->colors.normalColor = nextLevelColor;
    // Looked up before the record copies are attached, so the text found here cannot be the "Best"
    // line of a copy made below.
    if (Text* number = button->gameObject().getComponentInChildren<Text>())
      number->color = nextLevelTextColor;
  }
  if (!recordTemplate) {
    Log::error("LevelLockManager on \"" + gameObject().path() +
               "\" has no recordTemplate; levels show no stars or times");
    return;
  }
  // The bound is inclusive because there is one more level than there are unlock keys.
  for (int i = 0; i <= kUnlockKeyCount; ++i) {
    const LevelRecord record = LevelRecords::read(i);
    Button* button = levelButton(i);
    if (!record.completed() || !button) continue;
    GameObject& shown = world().instantiate(*recordTemplate, &button->transform(), true);
    shown.name = "Record";
    // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
    shown.setActive(true);
    for (int star = 1; star <= LevelRecords::kMostStars; ++star) {
      // The path is relative to the copy and must match the template's child names. A missing
      // child or image is skipped, and the other stars are still coloured. With 2 stars earned,
      // Star1 and Star2 get earnedStarColor and Star3 gets missingStarColor.
      Transform* image = shown.transform().find("Stars/Star" + std::to_string(star));
      if (Image* sprite = image ? image->gameObject().getComponent<Image>() : nullptr)
        sprite->color = star <= record.stars ? earnedStarColor : missingStarColor;
    }
    Transform* best = shown.transform().find("Best");
    // A completed level may have no stored time. Its text is then emptied, so the template's
    // placeholder does not show.
    if (Text* text = best ? best->gameObject().getComponent<Text>() : nullptr)
      text->text = record.bestSeconds ? "Best " + bestTimeText(*record.bestSeconds) : "";
  }
}

Routine LevelLockManager::openAtNextLevel() {
  // The list's scroll view takes the bar's first value from where the content lies; a value set
  // after that moves the content.
  co_await NextFrame();
  const int levelCount = kUnlockKeyCount + 1;
  // At least one level per page, since a zero from the scene would divide by zero in the next line
  // and in the slider value.
  const int perPage = std::max(1, levelsPerPage);
  // Rounds up, so a partly filled last page counts: 200 levels at 20 a page make 10 pages, 201
  // would make 11.
  const int pages = (levelCount + perPage - 1) / perPage;
  // With a single page the divisor pages - 1 below would be 0.
  if (!moveSlider || pages < 2) co_return;
  // The integer division picks the zero-based page, and dividing by the last page's index maps it
  // to 0 to 1. With 10 pages of 20, level index 45 lies on page 2 and gives 2 / 9, about 0.22.
  moveSlider->setValue(static_cast<float>(nextLevelToPlay() / perPage) /
                       static_cast<float>(pages - 1));
}

void LevelLockManager::lockUnlock() {
  if (buttons.size() < levelLocks.size()) {
    Log::error("LevelLockManager on \"" + gameObject().path() + "\" has " +
               std::to_string(buttons.size()) + " level buttons; levels 2 to 200 need " +
               std::to_string(levelLocks.size()));
  }
  // Stops at the shorter of the two lists, so a scene with too few buttons still gets the ones it
  // has set. The button of level 1 is not in this list and is left as it is.
  for (std::size_t j = 0; j < levelLocks.size() && j < buttons.size(); ++j) {
    if (buttons[j]) buttons[j]->setInteractable(levelLocks[j] != 0);
  }
}

void LevelLockManager::startLevel(int levelNumber) {
  // The choice is recorded before the scene load is requested. It stays recorded, and the menu
  // music stays stopped, even if the missing loading bar ends the method early.
  LevelInPlay::choose(levelNumber);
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
  // number is an index into the keys, so 0 unlocks level 2. A number out of range stores nothing,
  // but the scene is reloaded all the same.
  if (number >= 0 && number < kUnlockKeyCount) PrefStore::setInt(levelUnlockKeys()[number], 1);
  // Reloading the current scene makes awake() read the flags again, which is how the new unlock
  // reaches the buttons.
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
  // Relies on the build order: the shop scene has to sit directly before this one.
  SceneService::current().loadScene(SceneService::current().currentBuildIndex() - 1);
}

void LevelLockManager::reflect(TypeInfo<LevelLockManager>& t) {
  t.field("buttons", &LevelLockManager::buttons)
      .field("moveSlider", &LevelLockManager::moveSlider)
      .field("moveValue", &LevelLockManager::moveValue)
      .field("firstLevelButton", &LevelLockManager::firstLevelButton)
      .field("recordTemplate", &LevelLockManager::recordTemplate)
      .field("earnedStarColor", &LevelLockManager::earnedStarColor)
      .field("missingStarColor", &LevelLockManager::missingStarColor)
      .field("nextLevelColor", &LevelLockManager::nextLevelColor)
      .field("nextLevelTextColor", &LevelLockManager::nextLevelTextColor)
      .field("levelsPerPage", &LevelLockManager::levelsPerPage);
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
  // The label counts from 1 for the player while No counts from 0, so the entry that reads "5"
  // carries No 4.
  for (int i = 0; i < HowMuchLevels; ++i) {
    GameObject& entry = world().instantiate(*LevelsTemplate, &transform());
    entry.setActive(true);
    if (Text* label = entry.getComponentInChildren<Text>(true)) label->text = std::to_string(i + 1);
    if (LevelNo* number = entry.getComponent<LevelNo>()) number->No = i;
  }
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  // A stored total other than 1 is kept, such as the one the main menu writes.
  if (preferences.GetTotalLevelsInGame() == 1)
    preferences.SetTotalLevelsInGame(transform().childCount());
  TotalLevels.clear();
  // Collects the children of this object, including any that were there before the loop above.
  // onDisable() therefore destroys those as well.
  for (Transform* child : transform().children()) TotalLevels.push_back(&child->gameObject());
  totalUnlockLevels = preferences.GetLevel();
  for (int a = 0; a < static_cast<int>(TotalLevels.size()); ++a) {
    if (!TotalLevels[a]) continue;
    // The stored level is the highest open index, so 0 opens the first entry and 4 opens the first
    // five.
    bool open = a <= totalUnlockLevels;
    if (Button* button = TotalLevels[a]->getComponent<Button>()) button->setInteractable(open);
    if (Image* image = TotalLevels[a]->getComponent<Image>())
      image->setSprite(open ? UnlockedImage : LockedImage);
  }
}

// Removing the entries here keeps the next onEnable() from adding a second set beside the first.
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
  // Stores the zero-based index, the same value MagicCardsHandler later uses to find the level's
  // hand of cards. It is written before the load, so it is set even if no loader was found.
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
