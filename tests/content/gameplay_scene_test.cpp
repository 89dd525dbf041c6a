// The gameplay scene over the real content: level attempts played by script and by hand.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_runtime.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_table.h"
#include "game/gameplay/level_timer.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

class GameplayScene : public testing::ContentTest {
 protected:
  Engine& launchAt(int level) {
    Engine& engine = launch();
    EXPECT_TRUE(startAtLevel(engine, level));
    return engine;
  }
};

bool isActive(const nlohmann::json& state, const std::string& path) {
  for (const auto& p : state["active"])
    if (p == path) return true;
  return false;
}

// Closes the objective panel once the cover lifts, as the player does before driving.
constexpr char kStart[] = R"({"wait": 0.3}
{"tap": "Canvas/Objective/Box/Close"}
)";

TEST_F(GameplayScene, LevelOneDrivenByKeysCompletesAndNextOpensLevelTwo) {
  launchAt(1);
  // Up the street, then brake to a stand in the bay: driving through it does not park.
  ASSERT_EQ(play(std::string(kStart) + R"({"key": "UpArrow", "hold": 2.6}
{"wait": 1.0}
{"key": "DownArrow", "hold": 1.0}
{"until_active": "Canvas/CompletePanel", "timeout": 8})"),
            "");
  nlohmann::json state = dump();
  EXPECT_EQ(state["prefs"]["PLAYER_CASH"], 1000);
  EXPECT_EQ(state["prefs"]["levelTwo"], 1);
  EXPECT_EQ(state["texts"]["Canvas/CompletePanel/Box/CashEarned"], "Cash Earned 1000");
  EXPECT_EQ(state["time_scale"], 0.0);

  ASSERT_EQ(passRewardCards(), "");
  ASSERT_EQ(play(R"({"tap_label": "Next"}
{"until_active": "Canvas/Objective/Box/Close", "timeout": 5})"),
            "");
  state = dump();
  EXPECT_EQ(state["scene"], "Main 1");
  EXPECT_EQ(state["statics"]["PlayerPositionManager.currentLevel"], 1);
  EXPECT_TRUE(isActive(state, "Levels/Courses/Level 2"));
  EXPECT_FALSE(isActive(state, "Levels/Courses/Level 1"));
  EXPECT_EQ(state["texts"]["Canvas/Hud/LevelCaption"], "Level # 2");
}

TEST_F(GameplayScene, WaitingInAHazardFailsTheAttempt) {
  // Level 6 has a red patch straight ahead of its start.
  launchAt(6);
  ASSERT_EQ(play(std::string(kStart) + R"({"key": "UpArrow", "hold": 1.9}
{"key": "DownArrow", "hold": 1.3}
{"until_active": "Canvas/FailedPanel", "timeout": 5})"),
            "");
  nlohmann::json state = dump();
  EXPECT_EQ(state["time_scale"], 0.0);
  EXPECT_FALSE(isActive(state, "Canvas/CompletePanel"));
  EXPECT_FALSE(state["prefs"].contains("levelSeven"));
}

TEST_F(GameplayScene, TheTimedSpotFillsOnlyForACarDrivenIntoItsBay) {
  // Level 3: the bay's centre line lies 45 m up the street from the start.
  Engine& engine = launchAt(3);
  ASSERT_EQ(play(kStart), "");
  VehicleController* car = VehicleKit::findVehicleController();
  ASSERT_TRUE(car);
  auto spotShown = [&] { return isActive(dump(), "Canvas/Hud/SpotPanel"); };
  engine.runFrames(5 * 60);  // standing at the start, far from any window
  EXPECT_FALSE(spotShown());
  // Creep up the street and stop just past the bay's centre line.
  bool started = false;
  for (int frame = 0; frame < 40 * 60 && !started; ++frame) {
    DrivingInput input;
    const float z = car->transform().position().z;
    if (z < 45.3f)
      input.throttle = car->speed() < (z < 38 ? 8.0f : 2.0f) ? 1.0f : 0.0f;
    else
      input.brake = 1;
    DrivingInputs::setAutomation(input);
    engine.frame(1.0 / 60);
    started = spotShown();
  }
  ASSERT_TRUE(started) << "the car stopped at z " << car->transform().position().z;
  DrivingInput brake;
  brake.handbrake = 1;
  DrivingInputs::setAutomation(brake);
  ASSERT_EQ(play(R"({"until_active": "Canvas/CompletePanel", "timeout": 9})"), "");
  EXPECT_EQ(dump()["prefs"]["levelFour"], 1);
}

TEST_F(GameplayScene, TheHudButtonsPauseSwitchTheCameraAndTheSteering) {
  launchAt(1);
  ASSERT_EQ(play(std::string(kStart) + R"({"tap": "Canvas/Hud/Pause"}
{"frames": 2})"),
            "");
  nlohmann::json state = dump();
  EXPECT_TRUE(isActive(state, "Canvas/PausePanel"));
  EXPECT_EQ(state["time_scale"], 0.0);
  ASSERT_EQ(play(R"({"tap_label": "Resume"}
{"frames": 2}
{"tap": "Canvas/Hud/SteeringMode"}
{"frames": 2})"),
            "");
  state = dump();
  EXPECT_FALSE(isActive(state, "Canvas/PausePanel"));
  EXPECT_EQ(state["time_scale"], 1.0);
  // The first press of the toggle picks the buttons.
  EXPECT_TRUE(isActive(state, "Canvas/Controls/Steering/SteerButtons"));
  EXPECT_FALSE(isActive(state, "Canvas/Controls/Steering/SteeringWheel"));
  // Three chase framings, then the orbit camera.
  ASSERT_EQ(play(R"({"tap": "Canvas/Hud/Camera"}
{"frames": 1}
{"tap": "Canvas/Hud/Camera"}
{"frames": 1}
{"tap": "Canvas/Hud/Camera"}
{"frames": 1}
{"tap": "Canvas/Hud/Camera"}
{"frames": 2})"),
            "");
  state = dump();
  EXPECT_FALSE(isActive(state, "Main Camera"));
  EXPECT_TRUE(isActive(state, "Orbit Camera"));
}

// Escape does what the pause and resume buttons do, and closes the objective panel first.
TEST_F(GameplayScene, EscapeClosesTheObjectiveThenPausesAndResumes) {
  launchAt(1);
  ASSERT_EQ(play(R"({"wait": 0.3}
{"key": "Escape"}
{"frames": 3})"),
            "");
  nlohmann::json state = dump();
  EXPECT_FALSE(isActive(state, "Canvas/Objective"));
  EXPECT_FALSE(isActive(state, "Canvas/PausePanel"));
  ASSERT_EQ(play(R"({"frames": 2}
{"key": "Escape"}
{"frames": 3})"),
            "");
  state = dump();
  EXPECT_TRUE(isActive(state, "Canvas/PausePanel"));
  EXPECT_EQ(state["time_scale"], 0.0);
  ASSERT_EQ(play(R"({"key": "Escape"}
{"frames": 3})"),
            "");
  state = dump();
  EXPECT_FALSE(isActive(state, "Canvas/PausePanel"));
  EXPECT_EQ(state["time_scale"], 1.0);
}

TEST_F(GameplayScene, TrafficComesAndGoesBesideTheCourse) {
  // Level 1 has two lanes of 60 m; cars drive 9 m/s and come every 4 s, so about two a lane
  // are out at any time once the first have reached the end.
  Engine& engine = launchAt(1);
  auto cars = [&] {
    int n = 0;
    engine.world().forEachObject(
        [&](GameObject& o) {
          if (o.name == "Traffic Car" && o.activeInHierarchy() && !o.isDestroying()) ++n;
          return true;
        },
        false);
    return n;
  };
  engine.runFrames(60 * 3);
  EXPECT_GE(cars(), 2);
  engine.runFrames(60 * 30);
  EXPECT_GE(cars(), 2);
  EXPECT_LE(cars(), 6) << "cars reaching the end of a lane are taken away";
}

// The moving pieces of the kit, built from their prefabs, move in the level as played.
TEST_F(GameplayScene, GatesTurnAndSlideWalkersAndCrossingCarsComeOnAndRingCarsGoRound) {
  struct Case {
    int level;
    const char* piece;  // the kind's name, which starts the piece's object name
    const char* part;   // what moves: a gate's part, or the copies a lane sends on by name
    bool lane;
  } cases[] = {
      {12, "Gate_turn", "Turning Gate/Part", false},
      {16, "Gate_slide", "Sliding Gate/Part", false},
      {16, "Walker", "Walker", true},
      {9, "Crossing", "Crossing Car", true},
      {15, "Ring", "Ring Hub/Part", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    Engine& engine = launchAt(c.level);
    engine.runFrames(30);  // the level setup shows the level's content
    GameObject* level = engine.world().find("Levels/Courses/Level " + std::to_string(c.level));
    ASSERT_TRUE(level);
    GameObject* piece = nullptr;
    for (int i = 0; i < level->transform().childCount() && !piece; ++i) {
      GameObject& o = level->transform().child(i).gameObject();
      if (o.name.rfind(std::string(c.piece) + " ", 0) == 0) piece = &o;
    }
    ASSERT_TRUE(piece);
    if (!c.lane) {
      Transform* part = piece->transform().find(c.part);
      ASSERT_TRUE(part);
      const Vector3 position = part->position();
      const Quaternion rotation = part->rotation();
      engine.runFrames(60);
      EXPECT_TRUE(Vector3::distance(part->position(), position) > 0.1f ||
                  Quaternion::angle(part->rotation(), rotation) > 5)
          << "it stood still";
    } else {
      // A lane: copies come on at its start and go along it.
      auto copies = [&] {
        std::vector<Vector3> at;
        engine.world().forEachObject(
            [&](GameObject& o) {
              if (o.name == c.part && o.activeInHierarchy() && !o.isDestroying() &&
                  o.transform().parent() == nullptr)
                at.push_back(o.transform().position());
              return true;
            },
            false);
        return at;
      };
      engine.runFrames(60 * 4);
      const std::vector<Vector3> before = copies();
      ASSERT_FALSE(before.empty());
      engine.runFrames(60);
      const std::vector<Vector3> after = copies();
      ASSERT_FALSE(after.empty());
      EXPECT_GT(Vector3::distance(after.front(), before.front()), 0.5f);
    }
  }
}

TEST_F(GameplayScene, AnIdleAttemptRunsOutOfTime) {
  launchAt(1);
  ASSERT_EQ(play(std::string(kStart) + R"({"until_active": "Canvas/TimesUpPanel", "timeout": 50})"),
            "");
  nlohmann::json state = dump();
  EXPECT_EQ(state["time_scale"], 0.0);
  EXPECT_EQ(state["texts"]["Canvas/Hud/Countdown"], "Time's UP");
  EXPECT_FALSE(isActive(state, "Canvas/FailedPanel"));
}

// A copy of the content whose level table stops at three levels, the second with a piece of no
// known kind: the table still loads, and that course is found broken when it is played.
TEST_F(GameplayScene, ALevelPastTheEndOfTheTableOrWithABrokenCourseIsRefusedNotPlayedEmpty) {
  namespace fs = std::filesystem;
  const fs::path copy =
      fs::temp_directory_path() / ("curbside-short-table-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(CURBSIDE_CONTENT_DIR, copy, fs::copy_options::recursive);
  {
    std::ifstream in(copy / "levels" / "courses.json");
    nlohmann::json table = nlohmann::json::parse(in);
    table["levels"].erase(table["levels"].begin() + 3, table["levels"].end());
    table["levels"][1]["pieces"][0]["kind"] = "wal";
    std::ofstream(copy / "levels" / "courses.json") << table.dump();
  }
  registerAllTypes();
  {
    Engine engine(EngineOptions{
        copy, fs::temp_directory_path() / ("curbside-short-data-" + std::to_string(::getpid())),
        true});
    installGameLayers(engine, true);
    LogCapture log;
    EXPECT_TRUE(startAtLevel(engine, 3));
    // Start-up reads the one course it builds.
    const LevelTable* table = engine.assets().find<LevelTable>("courses");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->coursesRead(), 1u);
    EXPECT_FALSE(startAtLevel(engine, 4));
    EXPECT_EQ(
        log.countContaining("level 4 is not in the level table \"courses\", which holds 3 levels"),
        1);
    EXPECT_FALSE(startAtLevel(engine, 2));
    EXPECT_EQ(log.countContaining("/levels/courses.json: levels[1].pieces[0].kind: expected one "
                                  "of wall, "),
              1);
    EXPECT_EQ(log.countContaining(", found \"wal\" (level 2)"), 1);
    EXPECT_EQ(log.countContaining("level 2 cannot be played: its course in \"courses\" does not "
                                  "hold together"),
              1);
  }
  fs::remove_all(copy);
  fs::remove_all(fs::temp_directory_path() / ("curbside-short-data-" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace curbside
