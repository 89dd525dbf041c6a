// The enable mirror and the per-level enable and disable lists, placed through scene files.
#include "game/services/scene_utilities.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "game/services/services_types.h"

namespace curbside {
namespace {

// Loads scene text holding the two utility components and checks which objects they switch on or
// off. The fixture registers the component types before each test, since the scene files name them
// by text. A test looks objects up by path, changes the component's state or runs a frame, and
// reads activeSelf; the mirror acts at once, while the lists wait for the first frame.
class SceneUtilities : public ::testing::Test {
 protected:
  void SetUp() override { registerServicesTypes(); }
  // The last argument makes the walk include inactive objects, which these tests mostly ask for.
  // The callback returns false to stop at the first match. An unknown path throws, so a mistyped
  // name fails the test instead of handing back a null reference.
  GameObject& object(const char* path) {
    GameObject* found = nullptr;
    engine.world().forEachObject(
        [&](GameObject& o) {
          if (o.path() == path) found = &o;
          return !found;
        },
        true);
    if (!found) throw EngineError(std::string("no object ") + path);
    return *found;
  }
  Engine engine;
};

TEST_F(SceneUtilities, MirrorFollowsItsOwnEnabledState) {
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "Panel", "active": false},
      {"name": "Mirror", "components": [{"type": "OnDisableEnableScript", "DisabledObj": "Panel"}]},
      {"name": "Unset", "components": [{"type": "OnDisableEnableScript"}]}]})"));
  // The scene file says inactive, so the mirror has already switched the panel on while the scene
  // was loading.
  EXPECT_TRUE(object("Panel").activeSelf());
  auto* mirror = object("Mirror").getComponent<OnDisableEnableScript>();
  mirror->setEnabled(false);
  EXPECT_FALSE(object("Panel").activeSelf());
  mirror->setEnabled(true);
  EXPECT_TRUE(object("Panel").activeSelf());
  // Deactivating the owner counts as disabling its components, so the panel follows that too.
  object("Mirror").setActive(false);
  EXPECT_FALSE(object("Panel").activeSelf());
  object("Unset").setActive(false);  // nothing to act on
}

TEST_F(SceneUtilities, ListsApplyAtStartEnablingFirst) {
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "Off", "active": false},
      {"name": "Both", "active": false},
      {"name": "On"},
      {"name": "Level", "components": [{"type": "Enable_DisableObjectsInThisLevel",
          "ObjectsToEnable": ["Off", "Both"], "ObjectsToDisable": ["On", "Both"]}]},
      {"name": "Empty", "components": [{"type": "Enable_DisableObjectsInThisLevel"}]}]})"));
  EXPECT_FALSE(object("Off").activeSelf()) << "nothing changes before the first frame";
  engine.frame(1.0 / 60);
  EXPECT_TRUE(object("Off").activeSelf());
  EXPECT_FALSE(object("On").activeSelf());
  // Off and Both are enabled first, then On and Both are disabled, so the later step decides for
  // Both.
  EXPECT_FALSE(object("Both").activeSelf()) << "listed in both, it ends inactive";
}

}  // namespace
}  // namespace curbside
