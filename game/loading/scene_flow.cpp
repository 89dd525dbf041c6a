// Scene flow: consent, splash, the loading bar routine and the intro hand-over.
#include "game/loading/scene_flow.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "game/services/ad_service.h"

namespace curbside {

// ---- consent ----

void ConsentScript::start() {
  Transform& own = transform();
  // The dialog is the first child of this object, so the order of children in the scene matters.
  // With no child the handle stays empty, and the later uses check for that.
  dialog = own.childCount() > 0 ? &own.child(0).gameObject() : nullptr;
  AdService& ads = AdService::current();
  if (ads.hasConsentAnswer()) {
    if (ads.hasConsentAnswer()) ads.startAds();
    SceneService::current().loadScene(nextSceneIndex);
    return;
  }
  if (dialog) dialog->setActive(true);
}

// Yes and No both end here and both start the ads; the choice only changes what setConsent
// receives. The consent goes in before startAds so that the ads start with the answer already
// known to the service. The next scene loads whichever button was pressed.
void ConsentScript::answer(bool personalisedAds) {
  AdService& ads = AdService::current();
  if (dialog) dialog->setActive(false);
  ads.setConsent(personalisedAds);
  if (ads.hasConsentAnswer()) ads.startAds();
  SceneService::current().loadScene(nextSceneIndex);
}

void ConsentScript::Yes() {
  answer(true);
}
void ConsentScript::No() {
  answer(false);
}
void ConsentScript::openPrivacyPolicy() {
  Application::openUrl(PrivacyPolicyLink);
}
void ConsentScript::openTermPolicy() {
  Application::openUrl(TermConditionsLink);
}

void ConsentScript::reflect(TypeInfo<ConsentScript>& t) {
  t.field("nextSceneIndex", &ConsentScript::nextSceneIndex)
      .field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink)
      .field("TermConditionsLink", &ConsentScript::TermConditionsLink);
  t.operation("Yes", &ConsentScript::Yes).operation("No", &ConsentScript::No);
  t.operation("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .operation("openTermPolicy", &ConsentScript::openTermPolicy);
}

// ---- splash ----

void SplashManager::start() {
  // The string matches the operation name registered in reflect; rename the two together.
  invoke("startGame", kSplashSeconds);
}
void SplashManager::startGame() {
  SceneService::current().loadScene("startMenu");
}

void SplashManager::reflect(TypeInfo<SplashManager>& t) {
  t.operation("startGame", &SplashManager::startGame);
}

// ---- loading bar ----

void SceneLoaderScript::start() {
  if (AutomaticallyLoadScene) {
    // The panel is shown and updatecheck set before the routine starts, because the bar moves only
    // while lateUpdate is raising t.
    if (LoadingMenu) LoadingMenu->setActive(true);
    updatecheck = true;
    startRoutine(LoadYourAsyncScene(SceneNameToLoad));
  } else {
    if (LoadingMenu) LoadingMenu->setActive(false);
    updatecheck = false;
  }
}

void SceneLoaderScript::lateUpdate() {
  // Half of the elapsed time is added, so t goes from 0 to 1 in two seconds. That sets the
  // shortest time the bar takes to fill, however fast the load is.
  if (updatecheck) t = t + GameClock::deltaTime() * 0.5f;
}

// With start false the panel still opens and the load still begins, but t stands still and the bar
// does not advance.
void SceneLoaderScript::LoadScene(std::string sceneName, bool start) {
  if (LoadingMenu) LoadingMenu->setActive(true);
  updatecheck = start;
  startRoutine(LoadYourAsyncScene(std::move(sceneName)));
}

// The name is taken by value so that the routine owns it and does not depend on a string of the
// caller's that may be gone when the routine runs.
Routine SceneLoaderScript::LoadYourAsyncScene(std::string SceneName) {
  std::shared_ptr<AsyncLoad> load = SceneService::current().loadSceneAsync(SceneName);
  if (!load) co_return;  // the service has said which name it does not know
  // A failed load ends the loop too; otherwise the routine would go on waiting for a scene that
  // cannot finish.
  while (!load->isDone() && !load->failed()) {
    Slider& bar = *LoadingSlider;
    // The bar runs from its minimum to the real progress, scaled by t. With a minimum of 0 and
    // progress at 0.9, t = 0.5 shows 0.45. Both the load and the two-second timer can hold it
    // back.
    bar.setValue(lerp(bar.minValue(), load->progress(), clamp01(t)));
    load->allowSceneActivation = false;
    // The threshold sits just below 0.9 so that rounding in the lerp cannot keep the bar from
    // ending. With a minimum of 0 and progress 0.9, it is met once t reaches about 0.999.
    if (bar.value() >= 0.899f) {
      bar.setValue(0.9f);
      if (LoadingText) LoadingText->text = " Done ";
      updatecheck = false;
      // Half a second passes with the text on screen before the scene may switch.
      co_await WaitSeconds(0.5);
      load->allowSceneActivation = true;
      co_await NextFrame();
    } else {
      co_await NextFrame();
    }
  }
}

void SceneLoaderScript::reflect(TypeInfo<SceneLoaderScript>& t) {
  t.field("AutomaticallyLoadScene", &SceneLoaderScript::AutomaticallyLoadScene)
      .field("SceneNameToLoad", &SceneLoaderScript::SceneNameToLoad)
      .field("LoadingMenu", &SceneLoaderScript::LoadingMenu)
      .field("LoadingText", &SceneLoaderScript::LoadingText)
      .field("LoadingSlider", &SceneLoaderScript::LoadingSlider);
  // The operation named LoadScene is bound to the private one-argument helper, since a button
  // passes a scene name and no start flag.
  t.operation("LoadScene", &SceneLoaderScript::loadSceneFromButton);
}

// ---- simple loader ----

void LoadingManager::start() {
  startLoading();
}

void LoadingManager::startLoading() {
  startRoutine(loadRoutine());
}

Routine LoadingManager::loadRoutine() {
  pending_ = SceneService::current().loadSceneAsync(LevelName);
  if (pending_) {
    pending_->allowSceneActivation = false;
    // The condition reads pending_ at each check, so it follows whichever load was stored last.
    co_await WaitUntil([this] { return pending_->isDone() || pending_->failed(); });
  }
}

// Does nothing until loadRoutine has stored a load. From then on each frame shows the progress and
// lets the scene activate, so the hold set in loadRoutine lasts only until this runs.
void LoadingManager::update() {
  if (!pending_) return;
  if (loadingSlider) loadingSlider->setValue(pending_->progress());
  if (pending_->progress() > 0.8f) AlmostReady();
  ActivateScene();
}

void LoadingManager::AlmostReady() {
  if (loadingText) loadingText->text = "Almost Ready";
}

void LoadingManager::ActivateScene() {
  // Checked here as well as in update, because this is also a registered operation and can be
  // called before a load exists.
  if (pending_) pending_->allowSceneActivation = true;
}

void LoadingManager::reflect(TypeInfo<LoadingManager>& t) {
  t.field("loadingText", &LoadingManager::loadingText)
      .field("LevelName", &LoadingManager::LevelName)
      .field("loadingSlider", &LoadingManager::loadingSlider);
  t.operation("startLoading", &LoadingManager::startLoading)
      .operation("AlmostReady", &LoadingManager::AlmostReady)
      .operation("ActivateScene", &LoadingManager::ActivateScene);
}

// ---- tips ----

std::optional<std::string> LoadingTips::getText(int index) const {
  // Negative indices give nothing as well. With three tips, 0 to 2 return a text, while -1 and 3
  // do not.
  if (index < 0 || index >= static_cast<int>(loadingTips.size())) return std::nullopt;
  return loadingTips[index];
}

void LoadingTips::reflect(TypeInfo<LoadingTips>& t) {
  t.field("loadingTips", &LoadingTips::loadingTips);
}

// ---- intro image ----

void loadingimg::start() {
  // The menu music is looked up by object name, not set through a field, so renaming that object
  // in the scene breaks the link. The error is logged and the intro carries on.
  GameObject* music = world().find("musicmanager");
  naudiosource = music ? music->getComponent<AudioSource>() : nullptr;
  if (!naudiosource)
    Log::error("loadingimg: the scene has no \"musicmanager\" object with an audio source");
  invoke("ldimg", 2);
}

void loadingimg::ldimg() {
  // Each reference is checked on its own, so a missing image or source does not stop the others.
  if (lodimg) lodimg->setActive(false);
  if (maudiosource) maudiosource->play();
  if (naudiosource) naudiosource->play();
}

void loadingimg::reflect(TypeInfo<loadingimg>& t) {
  t.field("lodimg", &loadingimg::lodimg).field("maudiosource", &loadingimg::maudiosource);
  t.operation("ldimg", &loadingimg::ldimg);
}

void registerSceneFlowTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<ConsentScript>("ConsentScript");
  types.add<SplashManager>("SplashManager");
  types.add<SceneLoaderScript>("SceneLoaderScript");
  types.add<LoadingManager>("LoadingManager");
  types.add<LoadingTips>("LoadingTips");
  types.add<loadingimg>("loadingimg");
}

}  // namespace curbside
