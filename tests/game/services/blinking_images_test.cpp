// The blinking images: half-second swaps on game time, held by a time scale of 0.
#include "game/services/blinking_images.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/services/services_types.h"

namespace curbside {
namespace {

// Loads a small scene in which one UI_AnimationScript drives the sprites of two images, then steps
// the engine in fixed frames and compares the pictures. The fixture registers the component types
// before the scene text that names them is read. The single test goes through swapping, a time
// scale of 0 and deactivation in turn, each part starting from the state the one before it left.
constexpr double kFrame = 0.125;  // four frames to a half second, exactly

class BlinkingImages : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes();
    registerServicesTypes();
    ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
        {"name": "Lock", "components": [{"type": "Image", "sprite": "start"}]},
        {"name": "Card", "components": [{"type": "Image", "sprite": "start"}]},
        {"name": "Blink", "components": [{"type": "UI_AnimationScript",
            "LockedSprite": "locked", "UnlockedSprite": "open",
            "ArryOfSprites": ["Lock:Image", "Card:Image"]}]},
        {"name": "Idle", "components": [{"type": "UI_AnimationScript"}]}]})"));
  }
  std::string shown(const char* name) {
    return engine.world().find(name)->getComponent<Image>()->sprite;
  }
  Engine engine;
};

TEST_F(BlinkingImages, SwapEveryHalfSecondOfGameTime) {
  struct Step {
    int frames;
    const char* sprite;
  };
  // Checks sit between the swaps, at 0.5, 0.75, 1.0 and 1.25 s after the first frame.
  for (Step step : {Step{1, "locked"}, Step{3, "locked"}, Step{2, "open"}, Step{2, "open"},
                    Step{2, "locked"}}) {
    // The frame totals at the checks are 1, 4, 6, 8 and 10, so locked turns to open between frames
    // 4 and 6, and back between 8 and 10.
    engine.runFrames(step.frames, kFrame);
    EXPECT_EQ(shown("Lock"), step.sprite) << "frame " << engine.clock().frameCount();
    EXPECT_EQ(shown("Card"), step.sprite);
  }
  engine.clock().setTimeScale(0);
  engine.runFrames(40, kFrame);
  EXPECT_EQ(shown("Lock"), "locked") << "a time scale of 0 holds the picture";

  engine.clock().setTimeScale(1);
  engine.world().find("Blink")->setActive(false);
  // Twelve frames make 1.5 s, room for three swaps. That is an odd number, so blinking that went
  // on would end on "open".
  engine.runFrames(12, kFrame);
  EXPECT_EQ(shown("Lock"), "locked") << "deactivation ends the blinking";
}

}  // namespace
}  // namespace curbside
