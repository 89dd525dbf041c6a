// Which layers the game runs on, in the order they take part in the frame.
#include "app/game_runtime.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_types.h"
#include "engine/net/fetch_service.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/course_builder.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
#include "game/progress/global_strings.h"
#include "game/progress/level_in_play.h"
#include "game/register_game_types.h"
#include "game/services/analytics_service.h"
#include "game/services/house_ads.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {

void registerAllTypes() {
  registerPhysicsTypes();
  registerInputTypes();
  registerUiTypes();
  registerRenderTypes();
  registerAnimTypes();
  registerAudioTypes();
  registerGameTypes();
}

void installGameLayers(Engine& engine, bool headless) {
  // Input first, then the UI that routes it, then physics: the order they take part in a frame.
  installInput(engine);
  installUi(engine);
  installPhysics(engine);
  installRenderAssets(engine);
  installAnimationAssets(engine);
  installAudio(engine, !headless, {CURBSIDE_GENERATED_AUDIO_DIR});
  installApplication(engine);
  // Headless runs repeat exactly: a transfer would finish at a frame the network decides.
  FetchLimits fetchLimits;
  fetchLimits.offline = headless;
  installFetch(engine, fetchLimits);
  installHouseAds(engine);
  installAnalytics(engine);
  installVehicleKit(engine);
  installLevelDataAssets(engine);
  installAutopilot(engine);
}

ScriptDriver scriptDriverFor(Engine& engine) {
  ScriptDriver driver;
  driver.tap = [&engine](const std::string& path) -> std::optional<std::string> {
    auto* ui = engine.findSystem<UiSystem>();
    return ui ? ui->tap(path) : std::optional<std::string>("no UI layer in this run");
  };
  driver.tapLabel = [&engine](const std::string& text) -> std::optional<std::string> {
    auto* ui = engine.findSystem<UiSystem>();
    return ui ? ui->tapLabel(text) : std::optional<std::string>("no UI layer in this run");
  };
  driver.setKey = [&engine](const std::string& name, bool down) -> std::optional<std::string> {
    std::optional<Key> key = keyFromName(name);
    if (!key) return "unknown key \"" + name + "\"";
    // Injected beside the live source, so a windowed run takes them as a headless one does.
    auto* input = engine.findSystem<Input>();
    if (!input) return std::string("this run has no input layer");
    input->injected().push(down ? InputEvent::keyDown(*key) : InputEvent::keyUp(*key));
    return std::nullopt;
  };
  // The pointer starts in the middle of the screen and moves by the given steps.
  auto pointer = std::make_shared<Vector2>();
  driver.drag = [&engine, pointer](float dx, float dy, int phase) {
    auto* input = engine.findSystem<Input>();
    if (!input) return;
    InputEventQueue& queue = input->injected();
    if (phase == 0) {
      *pointer = input->screenSize() * 0.5f;
      queue.push(InputEvent::pointerDown(*pointer));
    } else if (phase == 1) {
      *pointer += Vector2{dx, dy};
      queue.push(InputEvent::pointerMove(*pointer));
    } else {
      queue.push(InputEvent::pointerUp(*pointer));
    }
  };
  driver.texts = [&engine] {
    std::vector<std::pair<std::string, std::string>> texts;
    if (auto* ui = engine.findSystem<UiSystem>()) {
      for (const UiNode& node : ui->nodes())
        if (const Text* text = node.object->getComponent<Text>();
            text && text->isActiveAndEnabled())
          texts.push_back({node.object->path(), text->text});
    }
    return texts;
  };
  return driver;
}

bool startAtLevel(Engine& engine, int levelNumber) {
  if (levelNumber < 1 || levelNumber > GameManager::kLevelCount) {
    Log::error("there is no level " + std::to_string(levelNumber) + " (1 to " +
               std::to_string(GameManager::kLevelCount) + ")");
    return false;
  }
  LevelInPlay::choose(levelNumber - 1);
  TruckSwitchManager::SELECTED_TRUCK = engine.prefs().getInt(
      GlobalStringsContainer::SELECTEDPLAYERPREF, TruckSwitchManager::SELECTED_TRUCK);
  const int index = engine.scenes().buildList().indexOf(GameManager::kGameplayScene);
  if (index < 0 || !engine.scenes().loadNow(index)) {
    Log::error(std::string("the scene \"") + GameManager::kGameplayScene +
               "\" could not be loaded");
    return false;
  }
  // A level table shorter than the level asked for would leave an empty course to drive.
  const CourseBuilder* builder = engine.world().findObjectOfType<CourseBuilder>(true);
  if (builder && builder->table && !builder->table->course(levelNumber - 1)) {
    // A course that does not read has had its fault logged where it was found.
    const bool unread = !builder->table->courseError(levelNumber - 1).empty();
    Log::error("level " + std::to_string(levelNumber) +
               (unread
                    ? " cannot be played: its course in \"" + builder->table->name +
                          "\" does not hold together"
                    : " is not in the level table \"" + builder->table->name + "\", which holds " +
                          std::to_string(builder->table->size()) + " levels"));
    return false;
  }
  return true;
}

}  // namespace curbside
