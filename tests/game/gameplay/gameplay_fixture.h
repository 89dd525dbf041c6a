// Fixtures for the gameplay tests: a content folder with a small gameplay scene and main menu,
// an engine with UI, analytics and an ad service that records its requests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/render/assets_install.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
#include "game/progress/cash_balance.h"
#include "game/register_game_types.h"
#include "game/services/ad_service.h"
#include "game/services/analytics_service.h"

namespace curbside::testing {

namespace fs = std::filesystem;

// Counts interstitial requests, with the preferred network of each.
class RecordingAds : public AdService, public EngineSystem {
 public:
  std::vector<std::optional<int>> fullScreen;

  bool hasConsentAnswer() override { return true; }
  void setConsent(bool) override {}
  void startAds() override {}
  void showBannerAd(BannerPosition, BannerKind) override {}
  void showFullScreenAd(std::optional<int> preferredNetwork, std::function<void()>) override {
    fullScreen.push_back(preferredNetwork);
  }
  void showRewardedAd(RewardedCallback) override {}
};

// The gameplay scene as the flow needs it: controller and loader on one object, four panels
// that the file leaves visible, the countdown and its text, and the loading bar.
inline const char* kGameplayScene = R"({"objects": [
  {"name": "Game", "components": [
     {"type": "GameManager", "cashEarn": "Complete/Cash:Text", "pauseMenu": "Pause",
      "levelFailedMenu": "Failed", "levelCompleteMenu": "Complete", "timesUp": "TimesUp"},
     {"type": "SceneLoaderScript", "LoadingMenu": "Loading", "LoadingSlider": "Loading/Bar:Slider"}]},
  {"name": "Pause"}, {"name": "Failed"}, {"name": "TimesUp"},
  {"name": "Complete", "children": [
     {"name": "Cash", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
  {"name": "Timer", "components": [{"type": "TimeManager", "msolaris": "solaris",
     "mGameManager": "Game:GameManager", "timeText": "Clock:Text"}]},
  {"name": "Clock", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "--"}]},
  {"name": "Loading", "active": false, "components": [{"type": "RectTransform"}], "children": [
     {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"}]}]}]})";

// 90, 60, 1 and 0 seconds for the first four levels, two minutes for the other 196.
inline std::vector<int> standardLevelTimes() {
  std::vector<int> times(200, 120);
  times[0] = 90, times[1] = 60, times[2] = 1, times[3] = 0;
  return times;
}

class GameplayFixture {
 public:
  // Level limits by index; the gameplay scene is build index 1.
  explicit GameplayFixture(const std::vector<int>& levelTimes = standardLevelTimes(),
                           const std::string& gameplayScene = kGameplayScene)
      : dir_(fs::temp_directory_path() / ("curbside-gameplay-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter_++))) {
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "levels");
    fs::create_directories(dir_ / "data");
    registerUiTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerGameTypes();
    registerGameplayTypes();
    write("build.json", R"({"scenes": [{"name": "MainMenu", "file": "scenes/menu.json"},
                                       {"name": "Main 1", "file": "scenes/main1.json"}]})");
    write("scenes/menu.json", R"({"objects": [{"name": "Menu"}]})");
    write("scenes/main1.json", gameplayScene);
    std::string times;
    for (int t : levelTimes) times += (times.empty() ? "" : ", ") + std::to_string(t);
    write("levels/solaris.json", "{\"levelTimes\": [" + times + "]}");
    // Process-wide values each test relies on.
    resetGameStatics();
  }
  ~GameplayFixture() {
    engine_.reset();
    resetGameStatics();
    fs::remove_all(dir_);
  }
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir_ / relative) << text;
  }

  // Starts the engine on the gameplay scene (or another build index) with a balance of 0, and
  // runs its first frame, so start hooks have run.
  Engine& launch(int buildIndex = 1) {
    engine_.reset();
    engine_ = std::make_unique<Engine>(EngineOptions{dir_, dir_ / "data", true});
    installUi(*engine_);
    installAudio(*engine_, false);
    installApplication(*engine_);
    installPhysics(*engine_);
    installAnalytics(*engine_, "");
    installLevelDataAssets(*engine_);
    ads_ = &engine_->addSystem(std::make_unique<RecordingAds>());
    Solaris::PLAYER_CASH = 0;
    EXPECT_TRUE(engine_->scenes().loadNow(buildIndex));
    engine_->frame(1.0 / 60);
    return *engine_;
  }

  Engine& engine() { return *engine_; }
  RecordingAds& ads() { return *ads_; }
  GameManager& game() { return *engine_->world().find("Game")->getComponent<GameManager>(); }
  TimeManager& timer() { return *engine_->world().find("Timer")->getComponent<TimeManager>(); }
  bool shown(const std::string& path) {
    GameObject* o = engine_->world().find(path);
    return o && o->activeInHierarchy();
  }
  std::string clockText() { return engine_->world().find("Clock")->getComponent<Text>()->text; }
  std::vector<const AnalyticsEvent*> events(const std::string& name) {
    std::vector<const AnalyticsEvent*> found;
    for (const AnalyticsEvent& e : AnalyticsService::current().recordedEvents())
      if (e.name == name) found.push_back(&e);
    return found;
  }
  // Runs frames until a fresh gameplay controller replaces `old` or the scene name changes.
  bool runUntilSceneReplaced(const std::string& name, int maxFrames = 600) {
    GameObject* old = engine_->world().find("Game");
    Ref<GameObject> oldRef(old);
    return engine_->runUntil([&] { return engine_->scenes().currentName() == name && !oldRef; },
                             maxFrames);
  }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
  std::unique_ptr<Engine> engine_;
  RecordingAds* ads_ = nullptr;
};

// The gameplay scene plus code-built zones and a vehicle: a weightless dynamic box tagged
// "Player", so a zone may freeze it.
class ZoneFixture : public GameplayFixture {
 public:
  ZoneFixture() {
    launch();
    GameObject& car = GameObject::create("Car");
    car.tag = "Player";
    vehicle_ = &car.addComponent<Rigidbody>();
    vehicle_->useGravity = false;
    car.addComponent<BoxCollider>();
  }

  GameObject& vehicle() { return vehicle_->gameObject(); }
  Rigidbody& vehicleBody() { return *vehicle_; }
  // A playing-capable source on a new object, with a one-second clip.
  AudioSource& source(const std::string& name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->samples.assign(1000, 100);
    auto& s = GameObject::create(name).addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = &engine().assets().add(AudioClipAsset::wrap(clip));
    return s;
  }
  // Puts the vehicle at a point, facing a yaw in degrees (0 looks along +z).
  void placeVehicle(Vector3 position, float yaw = 0) {
    vehicle().transform().setPositionAndRotation(position, Quaternion::euler({0, yaw, 0}));
  }
  void moveVehicleAway() { placeVehicle({100, 0, 100}); }

  // A static trigger box.
  GameObject& zone(const std::string& name, Vector3 position, Vector3 size) {
    GameObject& o = GameObject::create(name);
    o.transform().setPosition(position);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
  }
  GameObject& hidden(const std::string& name) {
    GameObject& o = GameObject::create(name);
    o.setActive(false);
    return o;
  }
  // Frames of 1/60 s, one physics step each.
  void runFixedSteps(int count) { engine().runFrames(count); }
  void runSeconds(float seconds) { runFixedSteps(static_cast<int>(seconds * 60 + 0.5f)); }

 private:
  Rigidbody* vehicle_ = nullptr;
};

}  // namespace curbside::testing
