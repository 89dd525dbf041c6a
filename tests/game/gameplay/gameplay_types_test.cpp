// Every gameplay component can be placed and wired from a scene file under its own names.
#include "game/gameplay/gameplay_types.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/gameplay/goal_zones.h"
#include "game/gameplay/hazard_zones.h"
#include "game/gameplay/pickups_and_hurdles.h"
#include "game/progress/cash_balance.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

// The scene is loaded from text so that every type name and field name goes through the same
// lookup as a real scene file. A reference such as "Car:AudioSource" names an object and one of
// its components, while a plain path such as "Cam" names the object itself. Renaming a registered
// type or field breaks existing scenes, and this test is meant to show it.
TEST(GameplayTypes, SceneFilesWireEveryZoneByItsFieldNames) {
  testing::GameplayFixture f;
  // Starting on the menu sets up the engine and its systems without the fixture's own gameplay
  // objects, whose names would overlap with those below.
  Engine& e = f.launch(0);
  // The fixture registers the UI, audio, physics and game types only. The scene below also uses
  // MeshRenderer and Animator, so these two calls have to come before the load.
  registerRenderTypes();
  registerAnimTypes();
  // The hazard zone refers to its material by name, so an asset called Burnt must exist before the
  // scene is read.
  auto material = std::make_shared<Material>();
  material->name = "Burnt";
  e.assets().add(material);
  // The capture starts before the load, so a failure can print the first logged line as its
  // reason.
  LogCapture log;
  ASSERT_TRUE(e.scenes().loadFromText(R"({"objects": [
    {"name": "Game", "components": [{"type": "GameManager"}]},
    {"name": "Ui", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Car", "tag": "Player", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
       {"type": "CarHandler"}, {"type": "AudioSource", "playOnAwake": false}]},
    {"name": "Target"}, {"name": "Cam"}, {"name": "Swing", "components": [{"type": "Animator"}]},
    {"name": "Park", "components": [{"type": "BoxCollider", "isTrigger": true},
       {"type": "MeshRenderer"},
       {"type": "park", "player": "Car", "circle": "Target", "patical": "Target",
        "actioncam": "Cam", "chasecam": "Cam", "ctrlcnvs": "Ui", "nAudioSource": "Car:AudioSource",
        "mrandrer": "Park:MeshRenderer"}]},
    {"name": "Spot", "components": [{"type": "colider", "mGameManager": "Game:GameManager",
       "array": ["Target", "Target"], "loading": "Ui/Bar:Image", "parking_p": "Ui",
       "Text": "Ui/Hint:Text"}]},
    {"name": "Hazard", "components": [{"type": "hit2", "game": "Game:GameManager",
       "healthbar": "Ui/Bar:Image", "player": "Car:Rigidbody", "audioSource": "Car:AudioSource",
       "mMaterial": "Burnt"}]},
    {"name": "Gate", "components": [{"type": "stopanimation", "manimator": "Swing:Animator",
       "healthbar": "Ui/Bar:Image"}]},
    {"name": "End", "components": [{"type": "completetwo", "game": "Game:GameManager",
       "mAudioSource": "Car:AudioSource", "nAudioSource": "Car:AudioSource"}]},
    {"name": "Coin", "tag": "picup", "components": [{"type": "picups"}]},
    {"name": "Bridge", "components": [{"type": "onsinghm", "singhm": "Target"}]},
    {"name": "Runway", "components": [{"type": "planeslide", "chasecam": "Cam", "planecam": "Cam"}]},
    {"name": "Score", "components": [{"type": "myscore", "totalScoreTEXT": "Ui/Hint:Text"}]},
    {"name": "Balance", "components": [{"type": "Solaris"}]}]})",
                                      "Zones"))
      << (log.lines().empty() ? "" : log.lines().front().text);
  auto* spot = e.world().find("Spot")->getComponent<colider>();
  // Both entries name the same object and must stay two entries, since the spot picks its target
  // by position in the list.
  EXPECT_EQ(spot->array.size(), 2u);
  // The field has the same name as the component type. Comparing pointers shows that it is bound
  // to that very component and not merely set.
  EXPECT_EQ(spot->Text.get(), e.world().find("Ui/Hint")->getComponent<Text>());
  EXPECT_NE(e.world().find("Hazard")->getComponent<hit2>()->mMaterial.get(), nullptr);
}

}  // namespace
}  // namespace curbside
