// A fresh engine over the real content, in a data folder of the test's own, and scripts run on
// it frame by frame as the executable runs them headless.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/scene/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_setup.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"

namespace curbside::testing {

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("curbside-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir_);
    // The process-wide values a run starts from, whatever an earlier test left.
    resetGameStatics();
  }
  void TearDown() override {
    engine_.reset();
    resetGameStatics();
    std::filesystem::remove_all(dataDir_);
  }

  // A fresh engine, on an empty data folder unless it keeps the last run's.
  Engine& launch(bool keepData = false) {
    engine_.reset();
    if (!keepData) std::filesystem::remove_all(dataDir_);
    engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
    installGameLayers(*engine_, true);
    return *engine_;
  }
  bool loadNow(const std::string& scene) {
    const int index = engine_->scenes().buildList().indexOf(scene);
    return index >= 0 && engine_->scenes().loadNow(index);
  }

  // Runs script lines; returns the failure, or empty once they have all run.
  std::string play(const std::string& script, int maxFrames = 60 * 600) {
    std::string error;
    auto runner = ScriptRunner::parse(script, error);
    if (!runner) return error;
    ScriptDriver driver = scriptDriverFor(*engine_);
    for (int frame = 0; frame < maxFrames; ++frame) {
      ScriptRunner::Status s = runner->beforeFrame(*engine_, driver);
      if (s == ScriptRunner::Status::failed) return runner->failure();
      if (s == ScriptRunner::Status::finished) return {};
      engine_->frame(1.0 / 60);
    }
    return "script did not finish";
  }
  nlohmann::json dump() { return ScriptRunner::dumpState(*engine_, scriptDriverFor(*engine_)); }

  // On the complete panel: turns cards over by taps until the reward screen lets the player go
  // on, then taps its "Continue". Returns the failure, or empty.
  std::string passRewardCards() {
    const std::string screen = "Canvas/CompletePanel/RewardCards";
    // Two frames more, so the screen has dealt its hand and locked its button.
    std::string failure =
        play("{\"until_active\": \"" + screen + "/Hand\", \"timeout\": 6}\n{\"frames\": 2}");
    if (!failure.empty()) return failure;
    for (int turned = 0; turned < 8; ++turned) {
      GameObject* done = UiSystem::current()->findWidget(screen + "/Done");
      if (done && done->getComponent<Button>()->interactable)
        return play(R"({"tap_label": "Continue"}
{"frames": 2})");
      GameObject* hand = engine_->world().find(screen + "/Hand");
      std::string card;
      for (Transform* c : hand ? hand->transform().children() : std::vector<Transform*>{}) {
        GameObject* blank =
            engine_->world().find(screen + "/Hand/" + c->gameObject().name + "/Blank");
        if (blank && blank->activeInHierarchy() && blank->getComponent<Button>()->interactable) {
          card = screen + "/Hand/" + c->gameObject().name + "/Blank";
          break;
        }
      }
      if (card.empty()) return "no card left to turn over on the reward screen";
      failure = play("{\"tap\": \"" + card + "\"}\n{\"frames\": 2}");
      if (!failure.empty()) return failure;
    }
    return "the reward screen never let the player go on";
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace curbside::testing
