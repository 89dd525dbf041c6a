// Level setup: the level's content, the vehicle on its start marker, the caption, the level-start
// event, the objective panel and the objective and help texts.
#include "game/gameplay/level_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/level_text.h"
#include "game/gameplay/level_timer.h"
#include "game/loading/scene_flow.h"
#include "game/services/analytics_service.h"
#include "game/vehicle/vehicle_controller.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

// Three levels' content and markers, a holder with a disabled vehicle, the cover, the caption
// and the objective panel; nothing has run until the first frame.
class LevelSetupFixture {
 public:
  // The objects are built and wired here without running a frame, so a test can still change texts
  // or the time scale before the setup acts. A level at or past levelCount is allowed and leaves
  // that level without content or marker.
  explicit LevelSetupFixture(int level, int levelCount = 3) {
    resetGameStatics();
    // Set after the statics are reset, so that the reset cannot undo the chosen level.
    PlayerPositionManager::currentLevel = level;
    GameClock::setTimeScale(1);
    registerGameplayTypes();  // the placement is a delayed call by operation name
    installUi(engine);
    installPhysics(engine);
    installAnalytics(engine, "");
    GameObject& setup = GameObject::create("Setup");
    manager = &setup.addComponent<PlayerPositionManager>();
    for (int i = 0; i < levelCount; ++i) {
      GameObject& content = GameObject::create("Level" + std::to_string(i));
      content.setActive(false);
      manager->levelItems.push_back(&content);
      GameObject& marker = GameObject::create("Start" + std::to_string(i));
      // Marker i stands at x 10 * (i + 1), turned by 30 * (i + 1) degrees, so level 1 gives x 20
      // and 60 degrees. No marker is at x 0, which lets a test tell a car that was never placed
      // from one placed on the first marker.
      marker.transform().setPositionAndRotation({10.f * (i + 1), 0, 5},
                                                Quaternion::euler(0, 30.f * (i + 1), 0));
      manager->playerPositions.push_back(&marker);
    }
    GameObject& holder = GameObject::create("Holder");
    manager->playerHolder = &holder;
    // The car is a child of the holder, so its world position follows when the holder is moved.
    // Gravity is off to keep the body from falling while a test waits for the placement.
    GameObject& car = GameObject::create("Car", &holder.transform());
    car.addComponent<Rigidbody>().useGravity = false;
    car.addComponent<BoxCollider>();
    vehicle = &car.addComponent<VehicleController>();
    // Starts disabled so that closing the objective panel can be seen to enable it.
    vehicle->setEnabled(false);
    manager->blockOut = &GameObject::create("BlockOut");

    GameObject& caption = GameObject::create("Caption");
    caption.addComponent<RectTransform>();
    captionText = &caption.addComponent<Text>();
    caption.addComponent<showlvlno>().levelno = captionText;

    panel = &GameObject::create("Objective");
    controls = &GameObject::create("Controls");
    GameObject& typed = GameObject::create("Typed", &panel->transform());
    typed.addComponent<RectTransform>();
    typedText = &typed.addComponent<Text>();
    // The component sits on the setup object and not on the panel it hides, so hiding the panel
    // does not deactivate the component itself.
    objective = &setup.addComponent<objectivecontroler>();
    objective->Textcontainer = typedText;
    objective->objpenal = panel;
    objective->ctrlcnvs = controls;
    // The panel starts hidden and the controls shown, the reverse of what opening must produce.
    panel->setActive(false);
  }

  bool exists(const std::string& name) { return engine.world().find(name) != nullptr; }
  // False for a missing object as well as for an inactive one or one under an inactive parent. Use
  // exists() where destroyed and hidden must be told apart.
  bool shown(const std::string& name) {
    GameObject* o = engine.world().find(name);
    return o && o->activeInHierarchy();
  }
  Vector3 carPosition() { return vehicle->transform().position(); }
  // Adding a half rounds to the nearest frame at 60 a second. Without it a product such as 8.9999
  // would be cut to 8 frames.
  void seconds(float s) { engine.runFrames(static_cast<int>(s * 60 + 0.5f)); }

  // Declared first, so it is ready before the constructor body creates objects in it. The pointers
  // below refer to objects in its world and must not be deleted here.
  Engine engine{EngineOptions{{}, {}, true}};
  PlayerPositionManager* manager = nullptr;
  VehicleController* vehicle = nullptr;
  Text* captionText = nullptr;
  Text* typedText = nullptr;
  objectivecontroler* objective = nullptr;
  GameObject* panel = nullptr;
  GameObject* controls = nullptr;
};

TEST(LevelSetup, KeepsTheCurrentLevelsContentAndDestroysTheOthers) {
  // Level 5 of three: everything goes and nothing is shown.
  struct Case {
    int level;
    bool kept[3];
  };
  for (auto c : {Case{0, {true, false, false}}, Case{2, {false, false, true}},
                 Case{5, {false, false, false}}}) {
    LevelSetupFixture f(c.level);
    f.engine.frame(1.0 / 60);
    for (int i = 0; i < 3; ++i) {
      std::string name = "Level" + std::to_string(i);
      EXPECT_EQ(f.exists(name), c.kept[i]) << "level " << c.level << ", " << name;
      // The fixture created all content inactive, so being shown proves the setup switched the
      // kept level on and did not merely spare it.
      if (c.kept[i]) EXPECT_TRUE(f.shown(name)) << name;
    }
  }
}

TEST(LevelSetup, PlacesTheVehicleOnTheStartMarkerAfterAFifthOfASecond) {
  LevelSetupFixture f(1);
  f.engine.frame(1.0 / 60);
  // Nine frames after the first make about 0.167 s, short of the 0.2 s delay. The six frames
  // further down bring the total to about 0.267 s, which is past it.
  f.seconds(0.15f);
  EXPECT_NEAR(f.carPosition().x, 0, 1e-3f) << "not before 0.2 s";
  EXPECT_TRUE(f.shown("BlockOut"));
  f.seconds(0.1f);
  EXPECT_NEAR(f.carPosition().x, 20, 1e-3f);
  EXPECT_NEAR(f.carPosition().z, 5, 1e-3f);
  EXPECT_NEAR(f.vehicle->transform().eulerAngles().y, 60, 1e-2f);
  EXPECT_FALSE(f.shown("BlockOut"));
  EXPECT_TRUE(f.shown("Start1")) << "the current marker stays as the scene left it";
  EXPECT_FALSE(f.shown("Start0"));
  EXPECT_FALSE(f.shown("Start2"));
}

TEST(LevelSetup, WithoutAMarkerForTheLevelTheVehicleStaysAndTheCoverStillGoes) {
  // Level 3 is one past the last marker index, 2. The cover must still be removed, or it would
  // stay over a level whose vehicle was never moved.
  LevelSetupFixture f(3);
  f.engine.frame(1.0 / 60);
  f.seconds(0.3f);
  EXPECT_NEAR(f.carPosition().x, 0, 1e-3f);
  EXPECT_FALSE(f.shown("BlockOut"));
  for (const char* marker : {"Start0", "Start1", "Start2"}) EXPECT_FALSE(f.shown(marker)) << marker;
}

TEST(LevelSetup, TimeScaleZeroHoldsThePlacementBack) {
  LevelSetupFixture f(0);
  f.engine.frame(1.0 / 60);
  // The first frame has already requested the delayed placement, so this checks that a pending
  // call waits on scaled time. Thirty frames at scale 0 must not use up any of the 0.2 s.
  GameClock::setTimeScale(0);
  f.seconds(0.5f);
  EXPECT_TRUE(f.shown("BlockOut"));
  GameClock::setTimeScale(1);
  f.seconds(0.25f);
  EXPECT_FALSE(f.shown("BlockOut"));
  EXPECT_NEAR(f.carPosition().x, 10, 1e-3f);
}

TEST(LevelCaption, ShowsTheOneBasedNumberAndSendsItWithTheLevelStart) {
  // Level 41 lies far beyond the fixture's three levels, which shows that the caption and the
  // event depend on the level index alone and not on there being content for it.
  for (int level : {0, 41}) {
    LevelSetupFixture f(level);
    f.engine.frame(1.0 / 60);
    EXPECT_EQ(f.captionText->text, "Level # " + std::to_string(level + 1));
    int starts = 0;
    for (const AnalyticsEvent& e : AnalyticsService::current().recordedEvents()) {
      if (e.name != AnalyticsService::kEventLevelStart) continue;
      ++starts;
      ASSERT_EQ(e.parameters.size(), 2u);
      EXPECT_EQ(e.parameters[0].name, AnalyticsService::kParameterLevel);
      // std::get throws when the variant holds another type, so this line checks that the level is
      // sent as a 64-bit integer as well as its value.
      EXPECT_EQ(std::get<std::int64_t>(e.parameters[0].value), level + 1);
      // The trailing space is part of the expected value.
      EXPECT_EQ(std::get<std::string>(e.parameters[1].value), "VelmoorLev_Start ");
    }
    EXPECT_EQ(starts, 1) << "level " << level;
  }
}

TEST(ObjectivePanel, OpensHidingTheControlsAndTypesOnScaledTime) {
  LevelSetupFixture f(0);
  f.typedText->text = ">";
  f.objective->objectiveText = "Park";
  LogCapture log;
  f.engine.frame(1.0 / 60);
  EXPECT_TRUE(f.shown("Objective"));
  EXPECT_FALSE(f.shown("Controls"));
  // The first letter appears within the first frame, without waiting for the typing interval.
  EXPECT_EQ(f.typedText->text, ">P") << "appended to what the widget held";
  f.seconds(0.1f);
  EXPECT_EQ(f.typedText->text, ">Pa");
  EXPECT_TRUE(log.contains(">P"));
  // Sixty frames at scale 0 must add no letter. Once the scale is back at 1, the remaining "rk"
  // follows from where the typing stopped.
  GameClock::setTimeScale(0);
  f.seconds(1);
  EXPECT_EQ(f.typedText->text, ">Pa");
  GameClock::setTimeScale(1);
  f.seconds(1);
  EXPECT_EQ(f.typedText->text, ">Park");
  EXPECT_TRUE(log.contains(">Park"));
}

TEST(ObjectivePanel, ClosingHandsOverTheVehicleAndStartsTheCountdownEveryTime) {
  LevelSetupFixture f(0);
  f.objective->objectiveText = "Park in the bay";
  f.engine.frame(1.0 / 60);
  // Stopped on purpose, so that the scale of 1 checked below must come from hideObjective() and
  // not from the fixture.
  GameClock::setTimeScale(0);
  // The second press finds the panel already closed and the vehicle enabled. Repeating the call
  // must leave the same state and not toggle it back.
  for (int press = 0; press < 2; ++press) {
    f.objective->hideObjective();
    EXPECT_FALSE(f.shown("Objective")) << "press " << press;
    EXPECT_TRUE(f.shown("Controls"));
    EXPECT_TRUE(f.vehicle->isActiveAndEnabled());
    EXPECT_EQ(GameClock::timeScale(), 1.0f);
    EXPECT_FALSE(TimeManager::isTimerPaused);
  }
  // The typing goes on behind the closed panel.
  f.seconds(2);
  // One letter of the fifteen was typed in the first frame. The other fourteen need the clock that
  // the first press started again.
  EXPECT_EQ(f.typedText->text, "Park in the bay");
}

TEST(ObjectiveText, TakesTheLevelsTipOrNothingPastTheList) {
  struct Case {
    int level;
    const char* shown;
  };
  for (auto c : {Case{0, "Park by the gate"}, Case{1, "Mind the cones"}, Case{2, ""}}) {
    LevelSetupFixture f(c.level);
    GameObject& tipsObject = GameObject::create("Tips");
    auto& tips = tipsObject.addComponent<LoadingTips>();
    tips.loadingTips = {"Park by the gate", "Mind the cones"};
    GameObject& shown = GameObject::create("ObjectiveLine");
    shown.addComponent<RectTransform>();
    Text& line = shown.addComponent<Text>();
    // Level 2 has no tip in a list of two. The old text makes sure the line is actually cleared
    // and was not simply empty from the start.
    line.text = "stale";
    auto& typer = shown.addComponent<texttyper>();
    typer.levelObjectives = &tips;
    typer.objectiveText = &line;
    f.engine.frame(1.0 / 60);
    EXPECT_EQ(line.text, c.shown) << "level " << c.level;
    EXPECT_EQ(typer.text, c.shown);
  }
}

TEST(HelpCaption, SetsTheTextAndShowsTheHelpEachTimeItIsEnabled) {
  LevelSetupFixture f(0);
  GameObject& help = GameObject::create("Help");
  help.setActive(false);
  GameObject& captionObject = GameObject::create("HelpCaption");
  // Inactive before the component is added, so that its fields can be filled before the first time
  // it is enabled.
  captionObject.setActive(false);
  captionObject.addComponent<RectTransform>();
  Text& caption = captionObject.addComponent<Text>();
  auto& levelText = captionObject.addComponent<LevelText>();
  levelText.LevStartHelp = &help;
  levelText.LevStartText = &caption;
  levelText.TypeTextHere = "Drive to the marker";
  f.engine.frame(1.0 / 60);
  for (int opening = 0; opening < 2; ++opening) {
    // Both effects are undone before each opening, so the second round proves that enabling
    // repeats them. No frame runs before the checks, so the work must happen during
    // setActive(true).
    caption.text.clear();
    help.setActive(false);
    captionObject.setActive(true);
    EXPECT_EQ(caption.text, "Drive to the marker") << "opening " << opening;
    EXPECT_TRUE(help.activeInHierarchy());
    captionObject.setActive(false);
  }
}

TEST(LevelSetupTypes, SceneFilesWireTheSetupByItsFieldNames) {
  testing::GameplayFixture f;
  Engine& e = f.launch(0);
  // Set before the scene is loaded, because the setup picks its content, marker and tip by this
  // index.
  PlayerPositionManager::currentLevel = 1;
  LogCapture log;
  // A reference to an object is its path from the root, such as Ui/Help, and a reference to a
  // component adds a colon and the type, such as Ui/Caption:Text. Renaming a field in a class
  // breaks scenes that use the old name, which this test would catch.
  ASSERT_TRUE(e.scenes().loadFromText(R"({"objects": [
    {"name": "Setup", "components": [{"type": "PlayerPositionManager",
       "levelItems": ["L0", "L1"], "playerPositions": ["S0", "S1"], "playerHolder": "Holder",
       "blockOut": "Cover"}]},
    {"name": "L0"}, {"name": "L1", "active": false}, {"name": "S0"},
    {"name": "S1", "position": [4, 0, 2]}, {"name": "Holder", "children": [{"name": "Car"}]},
    {"name": "Cover"},
    {"name": "Ui", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text"},
          {"type": "showlvlno", "levelno": "Ui/Caption:Text"}]},
       {"name": "Line", "components": [{"type": "RectTransform"}, {"type": "Text"},
          {"type": "texttyper", "levelObjectives": "Tips:LoadingTips",
           "objectiveText": "Ui/Line:Text"}]},
       {"name": "Help"},
       {"name": "HelpText", "components": [{"type": "RectTransform"}, {"type": "Text"},
          {"type": "LevelText", "LevStartHelp": "Ui/Help", "TypeTextHere": "Go",
           "LevStartText": "Ui/HelpText:Text"}]}]},
    {"name": "Tips", "components": [{"type": "LoadingTips", "loadingTips": ["a", "b"]}]},
    {"name": "Panel", "components": [{"type": "objectivecontroler",
       "Textcontainer": "Ui/Line:Text", "objectiveText": "", "objpenal": "Panel",
       "ctrlcnvs": "Controls"}]},
    {"name": "Controls"}]})",
                                      "Setup"))
      << (log.lines().empty() ? "" : log.lines().front().text);
  // Twenty frames are a third of a second, enough to pass the 0.2 s placement delay.
  e.runFrames(20);
  EXPECT_EQ(e.world().find("L0"), nullptr);
  EXPECT_TRUE(f.shown("L1"));
  EXPECT_NEAR(e.world().find("Holder/Car")->transform().position().x, 4, 1e-4f);
  EXPECT_FALSE(f.shown("Cover"));
  // A wrong path or a missing Text gives a readable placeholder in place of a null access, so the
  // failed comparison says which widget was not found.
  auto textOf = [&](const char* path) {
    GameObject* o = e.world().find(path);
    Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : std::string("<no text at ") + path + ">";
  };
  EXPECT_EQ(textOf("Ui/Caption"), "Level # 2");
  // The objective panel types into this same widget, but its text is empty, so the tip for index 1
  // remains unchanged.
  EXPECT_EQ(textOf("Ui/Line"), "b");
  EXPECT_EQ(textOf("Ui/HelpText"), "Go");
}

}  // namespace
}  // namespace curbside
