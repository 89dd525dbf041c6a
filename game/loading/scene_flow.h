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

// The consent screen: asks once about personalised ads, starts the ads and moves on.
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

// The splash screen: waits four seconds and loads the start menu.
class SplashManager : public Behaviour {
 public:
  static constexpr float kSplashSeconds = 4;

  void start() override;
  void startGame();

  static void reflect(TypeInfo<SplashManager>& t);
};

// The loading bar: shows its panel and fills while the next scene loads in the background.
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

// A simpler loader: loads a named scene with a progress bar and a ready step.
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

// A list of texts, one per level, such as its objective or loading tip.
class LoadingTips : public Behaviour {
 public:
  std::vector<std::string> loadingTips;

  // The tip for a zero-based level, or nothing past the end of the list.
  std::optional<std::string> getText(int index) const;

  static void reflect(TypeInfo<LoadingTips>& t);
};

// The intro image that hides after two seconds and hands over to the menu music.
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
