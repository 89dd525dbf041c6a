// Moving between scenes: the consent screen, the splash timer, the loading bars, the per-level
// tips and the intro image that hands over to the menu music.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"

namespace curbside {

class ConsentScript : public Behaviour {
 public:
  int nextSceneIndex = 1;
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;
  Ref<GameObject> dialog;

  void start() override;
  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

  static void reflect(TypeInfo<ConsentScript>& t);

 private:
  void answer(bool personalisedAds);
};

class SplashManager : public Behaviour {
 public:
  static constexpr float kSplashSeconds = 4;

  void start() override;
  void startGame();

  static void reflect(TypeInfo<SplashManager>& t);
};

class SceneLoaderScript : public Behaviour {
 public:
  bool AutomaticallyLoadScene = false;
  std::string SceneNameToLoad;
  Ref<GameObject> LoadingMenu;
  Ref<Text> LoadingText;
  Ref<Slider> LoadingSlider;
  float t = 0;
  bool updatecheck = false;

  void start() override;
  void lateUpdate() override;
  void LoadScene(std::string sceneName, bool start);
  Routine LoadYourAsyncScene(std::string SceneName);

  static void reflect(TypeInfo<SceneLoaderScript>& t);

 private:
  // Buttons bind a scene name; every caller starts the bar.
  void loadSceneFromButton(std::string sceneName) { LoadScene(std::move(sceneName), true); }
};

class LoadingManager : public Behaviour {
 public:
  Ref<Text> loadingText;
  std::string LevelName;
  Ref<Slider> loadingSlider;

  void start() override;
  void update() override;
  void startLoading();
  void AlmostReady();
  void ActivateScene();

  static void reflect(TypeInfo<LoadingManager>& t);

 private:
  Routine loadRoutine();
  std::shared_ptr<AsyncLoad> pending_;
};

class LoadingTips : public Behaviour {
 public:
  std::vector<std::string> loadingTips;

  // The tip for a zero-based level, or nothing past the end of the list.
  std::optional<std::string> getText(int index) const;

  static void reflect(TypeInfo<LoadingTips>& t);
};

class loadingimg : public Behaviour {
 public:
  Ref<GameObject> lodimg;
  Ref<AudioSource> maudiosource;
  Ref<AudioSource> naudiosource;

  void start() override;
  void ldimg();

  static void reflect(TypeInfo<loadingimg>& t);
};

void registerSceneFlowTypes();

}  // namespace curbside
