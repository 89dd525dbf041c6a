// Consent, splash and the loading bars, driven through real scene files and frames.
#include "game/loading/scene_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/input/input_types.h"
#include "engine/platform/application.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/services/house_ads.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// A content folder whose build list names small scenes written by the test.
class FlowFixture {
 public:
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for fixtures within one program, so no test finds answers saved by another. The types are
  // registered before any launch because the scene files refer to components by type name.
  FlowFixture()
      : dir_(fs::temp_directory_path() /
             ("curbside-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "data");
    registerInputTypes();
    registerUiTypes();
    registerAudioTypes();
    registerGameTypes();
    // The order sets the build indices: Consent 0, Splash 1, startMenu 2, MainMenu 3. The
    // launch(1) and launch(2) calls and the consent scene's nextSceneIndex all rely on it.
    write("build.json", R"({"scenes": [{"name": "Consent", "file": "scenes/consent.json"},
                                       {"name": "Splash", "file": "scenes/splash.json"},
                                       {"name": "startMenu", "file": "scenes/start.json"},
                                       {"name": "MainMenu", "file": "scenes/main.json"}]})");
    write("scenes/splash.json",
          R"({"objects": [{"name": "Splash", "components": [{"type": "SplashManager"}]}]})");
    write("scenes/start.json", R"({"objects": [{"name": "Start"}]})");
    write("scenes/main.json", R"({"objects": [{"name": "Menu"}]})");
    write("scenes/consent.json", R"({"objects": [{"name": "Consent",
        "components": [{"type": "ConsentScript", "nextSceneIndex": 1,
                        "PrivacyPolicyLink": "https://example.org/privacy"}],
        "children": [{"name": "Dialog", "active": false}]}]})");
  }
  // The engine goes first, since it works on the folder that is then deleted.
  ~FlowFixture() {
    engine_.reset();
    fs::remove_all(dir_);
  }
  // Replaces the file if it is there. A test that wants its own scene writes it before launch(),
  // which loads the scene at once.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir_ / relative) << text;
  }

  // A new launch of the game on the same data folder.
  Engine& launch(int buildIndex = 0) {
    // The old engine is gone before the new one is made, so the two never share the data folder.
    // Engine references, objects and components kept from an earlier launch are dead from here on.
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineOptions{dir_, dir_ / "data", true});
    // The services are installed before the first scene loads, so that its components can find
    // them from their first frame.
    installInput(*engine_);
    installUi(*engine_);
    installAudio(*engine_, false);
    installApplication(*engine_);
    ads_ = &installHouseAds(*engine_);
    EXPECT_TRUE(engine_->scenes().loadNow(buildIndex));
    return *engine_;
  }
  Engine& engine() { return *engine_; }
  HouseAds& ads() { return *ads_; }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
  std::unique_ptr<Engine> engine_;
  HouseAds* ads_ = nullptr;
};

TEST(ConsentScreen, FirstLaunchAsksOnceAndLaterLaunchesSkipThePanel) {
  for (bool yes : {true, false}) {
    FlowFixture f;
    Engine& first = f.launch();
    first.frame(1.0 / 60);
    // The scene file has the dialog switched off, and find() passes over inactive objects, so
    // getting it at all shows that the consent script has opened it.
    GameObject* dialog = first.world().find("Consent/Dialog");
    ASSERT_NE(dialog, nullptr) << "the panel shows on the first launch";
    ConsentScript* consent = first.world().find("Consent")->getComponent<ConsentScript>();
    if (yes)
      consent->Yes();
    else
      consent->No();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(f.ads().hasConsentAnswer());
    EXPECT_TRUE(f.ads().started()) << "a refusal is an answer too";
    first.runFrames(2);
    EXPECT_EQ(first.scenes().currentName(), "Splash");

    // What carries over is only what the first launch saved in the data folder. The reference to
    // the first engine must not be used after this line.
    Engine& second = f.launch();
    second.frame(1.0 / 60);
    EXPECT_EQ(second.world().find("Consent/Dialog"), nullptr) << "no panel on a later launch";
    EXPECT_TRUE(f.ads().started());
    second.frame(1.0 / 60);
    EXPECT_EQ(second.scenes().currentName(), "Splash");
  }
}

TEST(ConsentScreen, LinksOpenInTheBrowser) {
  FlowFixture f;
  Engine& e = f.launch();
  e.frame(1.0 / 60);
  e.world().find("Consent")->getComponent<ConsentScript>()->openPrivacyPolicy();
  ASSERT_EQ(e.findSystem<ApplicationService>()->urls().recorded().size(), 1u);
  EXPECT_EQ(e.findSystem<ApplicationService>()->urls().recorded()[0],
            "https://example.org/privacy");
}

TEST(SplashScreen, SwitchesToTheStartMenuAfterFourSecondsOfGameTime) {
  FlowFixture f;
  Engine& e = f.launch(1);
  e.clock().setTimeScale(0);
  // Ten seconds' worth of frames at 60 a second, far more than the splash needs, yet none of it
  // counts while the time scale is 0.
  e.runFrames(600);
  EXPECT_EQ(e.scenes().currentName(), "Splash") << "game time stands still";
  e.clock().setTimeScale(1);
  // Four seconds are 240 frames, so 239 stop just short. The three after that leave room for the
  // last frame of waiting and for the scene change itself.
  e.runFrames(239);
  EXPECT_EQ(e.scenes().currentName(), "Splash");
  e.runFrames(3);
  EXPECT_EQ(e.scenes().currentName(), "startMenu");
}

// %AUTO% is filled in by loaderScene(); until then the text is not valid JSON. In
// "Panel/Label:Text" the part before the colon is the path to an object and the part after it the
// component wanted there.
const char* kLoaderScene = R"({"objects": [
  {"name": "Loader", "components": [{"type": "SceneLoaderScript", "AutomaticallyLoadScene": %AUTO%,
     "SceneNameToLoad": "MainMenu", "LoadingMenu": "Panel", "LoadingText": "Panel/Label:Text",
     "LoadingSlider": "Panel/Bar:Slider"}]},
  {"name": "Panel", "components": [{"type": "RectTransform"}], "children": [
     {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"}]}]}]})";

std::string loaderScene(bool automatic) {
  std::string text = kLoaderScene;
  // 6 is the length of "%AUTO%". The value goes in without quotes, so the scene reads it as a true
  // or false and not as a string.
  text.replace(text.find("%AUTO%"), 6, automatic ? "true" : "false");
  return text;
}

TEST(LoadingBar, AQuickLoadStillShowsTheBarForAboutTwoAndAHalfSeconds) {
  FlowFixture f;
  f.write("scenes/start.json", loaderScene(true));
  Engine& e = f.launch(2);
  int frames = 0;
  // The limit of 600 frames, ten seconds, ends the loop if the load never finishes; the name check
  // after it then fails.
  while (e.scenes().currentName() != "MainMenu" && frames < 600) {
    e.frame(1.0 / 60);
    ++frames;
  }
  EXPECT_EQ(e.scenes().currentName(), "MainMenu");
  // t reaches 1 after 2 s, then " Done " holds for 0.5 s, then activation takes a frame or two.
  EXPECT_GE(frames, 148);
  EXPECT_LE(frames, 156);
}

TEST(LoadingBar, TheBarFollowsTheTimeFactorAndHoldsAtPointNine) {
  FlowFixture f;
  f.write("scenes/start.json", loaderScene(false));
  Engine& e = f.launch(2);
  // Automatic loading is off in this scene, so this frame starts the component without starting a
  // load.
  e.frame(1.0 / 60);
  SceneLoaderScript* loader = e.world().find("Loader")->getComponent<SceneLoaderScript>();
  EXPECT_FALSE(e.world().find("Panel")) << "hidden until a load starts";
  loader->LoadScene("MainMenu", true);
  e.runFrames(60);  // t = 0.5 while the load waits at 0.9
  // Looked up only after LoadScene(), because the panel is inactive before that and find() would
  // not return its children.
  Slider* bar = e.world().find("Panel/Bar")->getComponent<Slider>();
  // The bar shows the time factor times the load's progress: 0.5 * 0.9 = 0.45.
  EXPECT_NEAR(bar->value(), 0.45f, 0.01f);
  // 122 frames in all, just past the 2 s at which t reaches 1. The bar then stands at 1 * 0.9, and
  // the half-second hold has barely begun, so the old scene is still current.
  e.runFrames(62);
  EXPECT_FLOAT_EQ(bar->value(), 0.9f);
  EXPECT_EQ(e.world().find("Panel/Label")->getComponent<Text>()->text, " Done ");
  EXPECT_EQ(e.scenes().currentName(), "startMenu");
  // The hold takes 30 frames; the other 10 leave room for the new scene to be activated.
  e.runFrames(40);
  EXPECT_EQ(e.scenes().currentName(), "MainMenu");
}

TEST(LoadingTipsList, GivesTheTipOfALevelOrNothingPastTheEnd) {
  // Levels count from 0, so with two tips 1 is the last valid index. Both 2 and -1 must give an
  // empty result instead of reading outside the list.
  LoadingTips tips;
  tips.loadingTips = {"Park between the cones", "Mind the traffic"};
  EXPECT_EQ(tips.getText(1), "Mind the traffic");
  EXPECT_EQ(tips.getText(2), std::nullopt);
  EXPECT_EQ(tips.getText(-1), std::nullopt);
}

TEST(SimpleLoader, SaysAlmostReadyOnlyPastPointEightAndActivatesAtOnce) {
  FlowFixture f;
  f.write("scenes/start.json", R"({"objects": [{"name": "Loader", "components": [
      {"type": "LoadingManager", "LevelName": "MainMenu", "loadingText": "Label:Text"}]},
      {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Loading"}]}]})");
  Engine& e = f.launch(2);
  // Belongs to the start scene, so this pointer must not be used once the frames below have
  // switched to MainMenu.
  Text* label = e.world().find("Label")->getComponent<Text>();
  LoadingManager* loader = e.world().find("Loader")->getComponent<LoadingManager>();
  // Called before any frame has run, so the text comes from the call itself and not from the
  // progress of a load.
  loader->AlmostReady();
  EXPECT_EQ(label->text, "Almost Ready");
  label->text = "Loading";
  // Four frames are enough here, against about 150 for the loader with the bar, as this one has no
  // minimum time on screen.
  e.runFrames(4);
  EXPECT_EQ(e.scenes().currentName(), "MainMenu")
      << "activation is allowed from the first frame on";
}

}  // namespace
}  // namespace curbside
