// GameManager: the state machine of one level attempt: its stop panels, the time scale, the
// completion reward and unlock, and leaving the gameplay scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class SceneLoaderScript;

// The state machine of one level attempt: pause, failure, time-out, completion and leaving.
class GameManager : public Behaviour {
 public:
  static constexpr char kGameplayScene[] = "Main 1";
  static constexpr char kMainMenuScene[] = "MainMenu";
  static constexpr std::int32_t kLevelReward = 1000;
  static constexpr int kLevelCount = 200;
  // The preferred network for the ad on the way home.
  static constexpr int kHomeAdNetwork = 4;

  // The controller of the loaded gameplay scene; the goal and hazard zones call it.
  static inline Ref<GameManager> instance;

  Ref<AudioSource> mAudioSource;
  Ref<AudioClipAsset> bgMusic;
  Ref<AudioClipAsset> levelCompleteSound;
  Ref<Text> cashEarn;
  Ref<GameObject> pauseMenu, levelFailedMenu, levelCompleteMenu, timesUp;
  // Found on this object before the first frame.
  Ref<SceneLoaderScript> SceneLoaderScript_Script;

  // Once-only guards: trigger zones call the end operations on every physics step.
  bool restartcheck = false;
  bool timesupchk = false;
  bool levfaildchk = false;
  bool levelcompletecheck = false;
  bool clickcheck = false;

  void awake() override;
  void start() override;

  void readForGame();
  void pauseGame();
  void resumeGame();
  void restartGame();
  void timesUpNow();
  void levelFailed();
  void levelComplete();
  void playLevelCompleteSounds();
  void nextLevel();
  void backToMain();
  void unlockLevels(int number);
  void cashEarned(int number);

  // True once a leaving operation has asked for a scene load; the countdown stops then.
  bool loadStarted() const { return loadStarted_; }

  static void reflect(TypeInfo<GameManager>& t);

 private:
  // What pausing and the three endings share: show the panel that stops play, ask for an ad
  // where that stop has one, hold the countdown and freeze scaled time.
  void stopPlay(const Ref<GameObject>& panel, bool withAd);
  void leaveTo(const std::string& sceneName);
  // Keeps the level's best rating and time for the level selection.
  void recordResult(int number);
  bool loadStarted_ = false;
};

}  // namespace curbside
