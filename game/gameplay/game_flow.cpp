// GameManager: the state machine of one level attempt.
#include "game/gameplay/game_flow.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/store/pref_store.h"
#include "game/audio/audio_manager.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
#include "game/loading/scene_flow.h"
#include "game/progress/cash_balance.h"
#include "game/progress/global_strings.h"
#include "game/progress/level_in_play.h"
#include "game/progress/level_records.h"
#include "game/progress/level_unlock_keys.h"
#include "game/services/ad_service.h"
#include "game/services/analytics.h"

namespace curbside {

namespace {

// Carries one level attempt from scene start to its outcome and on to the next scene. Pausing,
// failing, running out of time and completing all pass through stopPlay, which shows a panel and
// freezes both the time scale and the countdown. Resuming undoes the freeze, while restart, next
// level and home set the clock running and leave through leaveTo, which needs the loader that
// start looked up. One-shot flags guard the outcomes as well as restart and next level, so a
// repeated call does nothing. Panels may be unset, in which case showing or hiding them is
// skipped.
void show(const Ref<GameObject>& panel, bool visible) {
  if (panel) panel->setActive(visible);
}

// The game never waits for an ad; without an ad service there is simply none.
void requestFullScreenAd(std::optional<int> preferredNetwork = std::nullopt) {
  try {
    AdService::current().showFullScreenAd(preferredNetwork);
  } catch (const EngineError& e) {
    Log::warning(std::string("GameManager: no full-screen ad: ") + e.what());
  }
}

}  // namespace

void GameManager::awake() {
  instance = this;
  // The time scale is static state that stopPlay sets to 0, so each attempt resets it instead of
  // inheriting a frozen clock.
  GameClock::setTimeScale(1);
  show(pauseMenu, false);
  show(levelFailedMenu, false);
  show(levelCompleteMenu, false);
  show(timesUp, false);
}

void GameManager::start() {
  if (mAudioSource) {
    mAudioSource->clip = bgMusic;
    mAudioSource->play();
  }
  // leaveTo depends on this lookup; a scene change asked for before start has run finds no loader
  // and only logs an error.
  SceneLoaderScript_Script = getComponent<SceneLoaderScript>();
}

void GameManager::readForGame() {
  GameClock::setTimeScale(1);
}

void GameManager::pauseGame() {
  stopPlay(pauseMenu, true);
}

// Mirror of stopPlay: whatever that freezes has to be released here, or play would come back with
// a stopped clock or countdown.
void GameManager::resumeGame() {
  show(pauseMenu, false);
  GameClock::setTimeScale(1);
  TimeManager::isTimerPaused = false;
}

void GameManager::restartGame() {
  if (restartcheck) return;
  restartcheck = true;
  GameClock::setTimeScale(1);
  // The countdown stays paused although the clock runs again; nextLevel and backToMain clear this
  // flag instead.
  TimeManager::isTimerPaused = true;
  // A retry deals the same level's hand again, however the level was started.
  LevelInPlay::choose(PlayerPositionManager::currentLevel);
  leaveTo(kGameplayScene);
}

void GameManager::timesUpNow() {
  // This flag covers only this outcome; failing and completing keep flags of their own.
  if (timesupchk) return;
  timesupchk = true;
  stopPlay(timesUp, true);
}

void GameManager::levelFailed() {
  if (levfaildchk) return;
  levfaildchk = true;
  stopPlay(levelFailedMenu, true);
}

void GameManager::levelComplete() {
  // Without this guard a second call would credit the reward and record the result again.
  if (levelcompletecheck) return;
  levelcompletecheck = true;
  // Completion asks for no ad.
  stopPlay(levelCompleteMenu, false);
  cashEarned(PlayerPositionManager::currentLevel);
  unlockLevels(PlayerPositionManager::currentLevel);
  recordResult(PlayerPositionManager::currentLevel);
  // Zero-based here; the level-start event sends the one-based number.
  AnalyticsInit::AnalyticsLevelUp("LevelNo", PlayerPositionManager::currentLevel);
}

void GameManager::playLevelCompleteSounds() {
  if (!mAudioSource) return;
  // Takes over the source that start gave the background music, so the music's clip is replaced,
  // not mixed with this sound.
  mAudioSource->clip = levelCompleteSound;
  mAudioSource->play();
}

void GameManager::nextLevel() {
  if (clickcheck) return;
  clickcheck = true;
  show(levelCompleteMenu, false);
  GameClock::setTimeScale(1);
  TimeManager::isTimerPaused = false;
  // levelComplete has normally written this key already; setting it to 1 again changes nothing.
  unlockLevels(PlayerPositionManager::currentLevel);
  // After the last level there is no level to load: the player goes home instead.
  if (PlayerPositionManager::currentLevel + 1 >= kLevelCount) {
    if (AudioManager::instance)
      AudioManager::instance->PlayMusic(GlobalStringsContainer::MainMenuMusic);
    requestFullScreenAd();
    leaveTo(kMainMenuScene);
    return;
  }
  // Every level uses the same gameplay scene, so the choice must be stored before the load is
  // requested.
  LevelInPlay::choose(PlayerPositionManager::currentLevel + 1);
  requestFullScreenAd();
  leaveTo(kGameplayScene);
}

void GameManager::backToMain() {
  GameClock::setTimeScale(1);
  TimeManager::isTimerPaused = false;
  if (AudioManager::instance) {
    AudioManager::instance->PlayMusic(GlobalStringsContainer::MainMenuMusic);
  } else {
    Log::warning("GameManager: no AudioManager to play the menu music");
  }
  requestFullScreenAd(kHomeAdNetwork);
  leaveTo(kMainMenuScene);
}

void GameManager::unlockLevels(int number) {
  // Not every level unlocks something: without a key for this number, nothing is written.
  if (auto key = unlockKeyAfterLevel(number)) PrefStore::setInt(*key, 1);
}

void GameManager::cashEarned(int number) {
  // cashEarned can also be called by its registered name with any number, so one outside the level
  // range must earn nothing.
  if (number < 0 || number >= kLevelCount) return;
  // The credit comes before the text is built, because the line reads the balance back from
  // PLAYER_CASH.
  Solaris::credit(kLevelReward);
  // The line shows the new total; only the first few levels of each hundred call it earned.
  bool earnedLabel = (number >= 0 && number <= 6) || (number >= 101 && number <= 107);
  if (cashEarn) {
    cashEarn->text = (earnedLabel ? "Cash Earned " : "Total Cash") +
                     std::to_string(static_cast<std::int32_t>(Solaris::PLAYER_CASH));
  }
  // Early levels flush at once so a new player's first rewards survive a crash.
  if (number <= 8) PrefStore::save();
}

// The ad is requested before the freeze. requestFullScreenAd catches EngineError, so a failing ad
// service cannot leave the game running behind the open panel.
void GameManager::stopPlay(const Ref<GameObject>& panel, bool withAd) {
  show(panel, true);
  if (withAd) requestFullScreenAd();
  TimeManager::isTimerPaused = true;
  GameClock::setTimeScale(0);
}

void GameManager::recordResult(int number) {
  if (number < 0 || number >= kLevelCount) return;
  // The scene's countdown rates the attempt; without one the level still counts as done.
  const TimeManager* timer = world().findObjectOfType<TimeManager>();
  // Without a countdown the level is recorded with one star and a time of -1, which no real run
  // can have.
  LevelRecords::recordCompletion(number, timer ? timer->givingStars() : 1,
                                 timer ? timer->elapsedTime() : -1.0f);
}

void GameManager::leaveTo(const std::string& sceneName) {
  // Callers have already restarted the clock by this point, so without a loader the current scene
  // simply stays loaded.
  if (!SceneLoaderScript_Script) {
    Log::error("GameManager: no SceneLoaderScript on '" + gameObject().path() + "', so '" +
               sceneName + "' cannot be loaded");
    return;
  }
  // Set only once a loader is known to exist, so a refused scene change does not count as a
  // started load.
  loadStarted_ = true;
  SceneLoaderScript_Script->LoadScene(sceneName, true);
}

void GameManager::reflect(TypeInfo<GameManager>& t) {
  // The strings are the names these members are looked up by; renaming a member in C++ must leave
  // its string alone, or data that uses the name no longer finds it.
  t.field("mAudioSource", &GameManager::mAudioSource)
      .field("bgMusic", &GameManager::bgMusic)
      .field("levelCompleteSound", &GameManager::levelCompleteSound)
      .field("cashEarn", &GameManager::cashEarn)
      .field("pauseMenu", &GameManager::pauseMenu)
      .field("levelFailedMenu", &GameManager::levelFailedMenu)
      .field("levelCompleteMenu", &GameManager::levelCompleteMenu)
      .field("timesUp", &GameManager::timesUp);
  // Makes the methods callable by name. unlockLevels and cashEarned take the zero-based level
  // number, the same one levelComplete passes.
  t.operation("readForGame", &GameManager::readForGame)
      .operation("pauseGame", &GameManager::pauseGame)
      .operation("resumeGame", &GameManager::resumeGame)
      .operation("restartGame", &GameManager::restartGame)
      .operation("timesUpNow", &GameManager::timesUpNow)
      .operation("levelFailed", &GameManager::levelFailed)
      .operation("levelComplete", &GameManager::levelComplete)
      .operation("playLevelCompleteSounds", &GameManager::playLevelCompleteSounds)
      .operation("nextLevel", &GameManager::nextLevel)
      .operation("backToMain", &GameManager::backToMain)
      .operation("unlockLevels", &GameManager::unlockLevels)
      .operation("cashEarned", &GameManager::cashEarned);
}

}  // namespace curbside
