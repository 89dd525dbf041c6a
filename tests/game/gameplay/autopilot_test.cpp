// The autopilot drives code-built courses on flat ground to their goals, with a content vehicle.
#include "game/gameplay/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/render/assets_install.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/course_kit.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_table.h"
#include "game/register_game_types.h"
#include "game/services/analytics_service.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_data.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {
namespace {

using nlohmann::json;

// Runs the autopilot through whole levels in a complete headless game and checks where the vehicle
// stops, how the level ends and when the driving input is released. Course turns a level table and
// a vehicle name into a loaded scene and runs its first frame; a test then engages the autopilot
// and steps the engine until the outcome leaves "driving". The automation input is static rather
// than part of an engine, so each Course clears it when destroyed. The clip below is added to the
// assets with the level table before the scene loads.
constexpr char kHurdleClip[] = R"({"length": 1.2, "curves": [{"path": "",
  "property": "localEulerAngles.z", "interpolation": "smooth", "keys": [[0, 0], [1.2, 80]]}]})";

// Flat ground, the flow controller, the level setup with its objective panel open, a course
// built from `levels` and one vehicle from content/vehicles, as the gameplay scene wires them.
class Course {
 public:
  Course(const std::string& levels, const std::string& vehicle)
      : engine_(EngineOptions{CURBSIDE_CONTENT_DIR, {}, true}) {
    // Types are registered and systems installed before the scene is loaded, since the loader has
    // to find every component type named in the JSON.
    registerGameTypes();
    registerPhysicsTypes();
    registerUiTypes();
    registerAudioTypes();
    registerAnimTypes();
    installUi(engine_);
    installAudio(engine_, false);
    installApplication(engine_);
    installPhysics(engine_);
    installRenderAssets(engine_);
    installAnimationAssets(engine_);
    installAnalytics(engine_, "");
    installVehicleKit(engine_);
    installCourseKitAssets(engine_);
    autopilot_ = &installAutopilot(engine_);
    resetGameStatics();

    std::string error;
    auto table = LevelTable::fromJson(json::parse(levels), "test levels", error);
    // A constructor cannot use ASSERT macros, which return from the function, so a bad table stops
    // the test by throwing.
    if (!table) throw std::runtime_error(error);
    // The CourseBuilder in the scene asks for its table by this name, so the two strings must stay
    // equal.
    table->name = "test levels";
    engine_.assets().add(table);
    auto clip = AnimationClip::fromJson(json::parse(kHurdleClip), "hurdle", error);
    clip->name = "hurdle_lift";
    engine_.assets().add(clip);

    const auto data = VehicleData::load(
        std::string(CURBSIDE_CONTENT_DIR) + "/vehicles/" + vehicle + ".json", error);
    EXPECT_TRUE(data) << error;
    // The collider is sized from the vehicle's own data. It is 0.9 high and centred at wheelRadius
    // + 0.5, so its underside sits 0.05 above the top of a wheel's radius and clears the flat
    // ground. The controller starts disabled, and no test enables it directly.
    const json car = {{"name", "Car"},
                      {"tag", "Player"},
                      {"components",
                       {{{"type", "Rigidbody"}},
                        {{"type", "BoxCollider"},
                         {"size", {data->trackWidth + 0.1f, 0.9f, data->wheelbase + 1.1f}},
                         {"center", {0, data->wheelRadius + 0.5f, 0}}},
                        {{"type", "VehicleController"}, {"data", vehicle}, {"enabled", false}},
                        {{"type", "CarHandler"}}}}};
    // The ground box is 1 thick and centred at y = -0.5, which puts its surface at y = 0. The car
    // is nested under "Holder", so lookups use the path "Holder/Car".
    const json scene = {
        {"objects",
         {{{"name", "Ground"},
           {"position", {0, -0.5f, 0}},
           {"components", {{{"type", "BoxCollider"}, {"size", {1000, 1, 1000}}}}}},
          {{"name", "Game"}, {"components", {{{"type", "GameManager"}}}}},
          {{"name", "Holder"}, {"children", {car}}},
          {{"name", "Panel"}},
          {{"name", "Objective"},
           {"components", {{{"type", "objectivecontroler"}, {"objpenal", "Panel"}}}}},
          {{"name", "Positions"},
           {"components", {{{"type", "PlayerPositionManager"}, {"playerHolder", "Holder"}}}}},
          {{"name", "Levels"}},
          {{"name", "Markers"}},
          {{"name", "Course"},
           {"components",
            {{{"type", "CourseBuilder"},
              {"table", "test levels"},
              {"kit", "kit"},
              {"levelsRoot", "Levels"},
              {"markersRoot", "Markers"},
              {"positions", "Positions:PlayerPositionManager"},
              {"game", "Game:GameManager"},
              {"objective", "Objective:objectivecontroler"}}}}}}}};
    EXPECT_TRUE(engine_.scenes().loadFromText(scene.dump(), "Main 1"));
    // The panel is looked up while it is still active and kept as a reference, because find() does
    // not see inactive objects and the panel closes later.
    panel_ = engine_.world().find("Panel");
    // One frame at a sixtieth of a second lets the scene start up before a test looks at the panel
    // or the car.
    engine_.frame(1.0 / 60);
  }
  // Without this, input left by a test that stopped early would still be fed to the next Course's
  // vehicle.
  ~Course() { DrivingInputs::setAutomation(std::nullopt); }

  Engine& engine() { return engine_; }
  Autopilot& autopilot() { return *autopilot_; }
  GameManager& game() { return *engine_.world().find("Game")->getComponent<GameManager>(); }
  Transform& car() { return engine_.world().find("Holder/Car")->transform(); }
  bool panelOpen() { return panel_ && panel_->activeInHierarchy(); }
  // Runs until the level ends, at most `seconds` of game time; false if it did not end.
  bool runUntilEnded(float seconds) {
    // Seconds become frames at 60 a second, so 90 allows 5400 frames. Any end counts, including a
    // failed level, so callers check the outcome as well.
    return engine_.runUntil([&] { return autopilot_->outcome() != Autopilot::Outcome::driving; },
                            static_cast<int>(seconds * 60));
  }

 private:
  // Declared first so that it is destroyed last, after the panel reference and the pointer to its
  // autopilot.
  Engine engine_;
  Autopilot* autopilot_ = nullptr;
  Ref<GameObject> panel_;
};

// A table of one level, with a generous limit and an objective of two words.
std::string oneLevel(const std::string& course) {
  // The 300 second limit is far above the 90 seconds a run may take, so the level's own clock
  // cannot end a run first.
  json level = json::parse(course);
  level["timeLimit"] = 300;
  level["objective"] = "Park it";
  return json{{"levels", {level}}}.dump();
}

// Degrees between the car's forward and a heading clockwise from +z.
float angleTo(const Transform& car, float heading) {
  // GroundPose does the conversion, so the test uses the same heading convention as the course
  // code. The result is unsigned: 10 degrees left and 10 degrees right both give 10.
  GroundPose pose;
  pose.heading = heading;
  return Vector3::angle(car.forward(), pose.forward());
}

TEST(Autopilot, DrivesEachKindOfCourseToItsGoal) {
  struct Case {
    const char* name;
    const char* course;
    const char* vehicle;
  };
  const Case cases[] = {
      // Two right-angle turns into a bay, with a barrier across the first street.
      {"park after two turns and a barrier", R"({"start": {"at": [0, 0]},
         "goal": {"kind": "park", "at": [20, 36], "heading": 0},
         "pieces": [{"kind": "hurdle", "at": [0, 12], "size": [5, 1.1, 0.15]}],
         "route": [[0, 25], [20, 25]]})",
       "pickup"},
      {"timed spot around a corner", R"({"start": {"at": [0, 0], "heading": 90},
         "goal": {"kind": "spot", "at": [25, 12], "heading": 0}, "route": [[25, 0]]})",
       "sports"},
      // Forward past the bay, then back in on a bent reverse leg.
      {"park backing in", R"({"start": {"at": [0, 0]},
         "goal": {"kind": "park", "at": [6, 3], "heading": 0},
         "route": [[0, 18], {"at": [6, 10], "reverse": true}]})",
       "van"},
      // Too close to line up at once: it backs out and comes in again.
      {"spot from a sideways start", R"({"start": {"at": [0, 0], "heading": 90},
         "goal": {"kind": "spot", "at": [4, 7], "heading": 0}})",
       "pickup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The goal is read again from the course text, so the expected place does not depend on what
    // the builder made of it.
    const json goal = json::parse(c.course)["goal"];
    Course course(oneLevel(c.course), c.vehicle);
    EXPECT_TRUE(course.panelOpen());
    course.autopilot().engage(true);
    ASSERT_TRUE(course.runUntilEnded(90));
    EXPECT_EQ(course.autopilot().outcome(), Autopilot::Outcome::completed);
    // The test never closes the panel itself, so engaging the autopilot has to get the level past
    // it.
    EXPECT_FALSE(course.panelOpen());
    const Vector3 at = course.car().position();
    // A goal's "at" holds x and z, so the car's height is left out of the distance.
    const float miss = Vector2::distance({at.x, at.z}, {goal["at"][0], goal["at"][1]});
    EXPECT_LT(miss, 1.0f) << "stopped at " << at.x << ", " << at.z;
    // Loose on purpose about the final angle, but a car standing square across the bay (90
    // degrees) or facing backwards (180) still fails.
    EXPECT_LT(angleTo(course.car(), goal["heading"]), 80.0f);
    // Nothing is fed once the level is over.
    course.engine().runFrames(2);
    EXPECT_FALSE(DrivingInputs::automation());
  }
}

// Engaged again on the reverse leg, it backs on into the bay rather than starting over.
TEST(Autopilot, TakesOverAgainWhereTheVehicleIs) {
  Course course(oneLevel(R"({"start": {"at": [0, 0]},
      "goal": {"kind": "park", "at": [6, 3], "heading": 0},
      "route": [[0, 18], {"at": [6, 10], "reverse": true}]})"),
                "suv");
  VehicleController& car = *course.car().gameObject().getComponent<VehicleController>();
  course.autopilot().engage(true);
  // The route runs forward to (0, 18) and then backs through (6, 10) to the bay at (6, 3). Passing
  // x = 3 means the car has left the forward leg and is about halfway across on the reverse one.
  ASSERT_TRUE(course.engine().runUntil([&] { return course.car().position().x > 3; }, 60 * 20));
  course.autopilot().engage(false);
  // A second without the autopilot, so that it must pick up from wherever the car has come to by
  // then.
  course.engine().runFrames(60);
  course.autopilot().engage(true);
  float fastestForward = 0;
  ASSERT_TRUE(course.engine().runUntil(
      [&] {
        // Sampled inside the condition to catch the peak over the whole run. Starting the route
        // over would need a forward drive back to (0, 18), which would push this well past 0.5.
        fastestForward = std::max(fastestForward, car.speed());
        return course.autopilot().outcome() != Autopilot::Outcome::driving;
      },
      60 * 30));
  EXPECT_EQ(course.autopilot().outcome(), Autopilot::Outcome::completed);
  EXPECT_LT(fastestForward, 0.5f);
}

// Disengaging, or the level ending any way, lets go of the pedals at once.
TEST(Autopilot, LetsGoWhenDisengagedOrWhenTheLevelEnds) {
  struct Case {
    const char* name;
    std::function<void(Course&)> end;
    Autopilot::Outcome outcome;
  };
  // Disengaging does not end the level, so its outcome stays "driving"; the other two end it
  // through the game controller.
  const Case cases[] = {
      {"disengaged", [](Course& c) { c.autopilot().engage(false); }, Autopilot::Outcome::driving},
      {"failed", [](Course& c) { c.game().levelFailed(); }, Autopilot::Outcome::failed},
      {"out of time", [](Course& c) { c.game().timesUpNow(); }, Autopilot::Outcome::timesUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The goal is 60 units straight ahead, too far to reach in the 120 frames driven below, so the
    // level is still running when each case ends it.
    Course course(oneLevel(R"({"start": {"at": [0, 0]},
        "goal": {"kind": "park", "at": [0, 60], "heading": 0}, "route": [[0, 30]]})"),
                  "hatchback");
    course.autopilot().engage(true);
    course.engine().runFrames(120);
    // Together with the speed check this shows that the autopilot was really driving, without
    // which the release checked below would prove nothing.
    ASSERT_TRUE(DrivingInputs::automation());
    EXPECT_GT(course.car().gameObject().getComponent<VehicleController>()->speed(), 1.0f);
    c.end(course);
    // A single frame is all the autopilot gets to notice the end and release its input.
    course.engine().runFrames(1);
    EXPECT_EQ(course.autopilot().outcome(), c.outcome);
    EXPECT_FALSE(DrivingInputs::automation());
  }
}

}  // namespace
}  // namespace curbside
