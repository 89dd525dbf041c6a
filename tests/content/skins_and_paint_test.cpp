// Skins and paint in the real garage: buying a skin for coins, picking it onto the body, and the
// colour buttons painting the vehicle on the stand.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/menus/skins_and_paint.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

// The paint choice lives in static flags of chngeclr that outlast an engine, so they are cleared
// both before and after each test to keep one test's colour out of the next.
class SkinsAndPaint : public testing::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    chngeclr::clearFlags();
  }
  void TearDown() override {
    chngeclr::clearFlags();
    ContentTest::TearDown();
  }
  // Opens the garage, on the stored values of the last run when kept.
  void openGarage(int coins, bool keepData = false) {
    Engine& engine = launch(keepData);
    // A negative amount leaves the stored purse alone, which the revisit with kept data relies on.
    // The purse is set before the scene loads, so the garage starts with it.
    if (coins >= 0) engine.prefs().setInt("totalGolds", coins);
    LogCapture log;
    ASSERT_TRUE(loadNow("shop 1"));
    ASSERT_EQ(play(R"({"frames": 2})"), "");
    // A line fails the visit if its level is anything but info or if its text contains "entr".
    for (const LogLine& line : log.lines())
      EXPECT_TRUE(line.level == LogLevel::info && line.text.find("entr") == std::string::npos)
          << line.text;
  }
  std::string tap(const std::string& path) {
    // The path is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
    // two frames let the tap take effect before the caller checks.
    return play(R"({"tap": ")" + path + R"("}
{"frames": 2})");
  }
  bool interactable(const std::string& path) {
    return UiSystem::current()->findWidget(path)->getComponent<Button>()->interactable;
  }
  const Material& drawnBody() {
    // Reads the material the renderer draws with, so paint and skin are checked as they appear on
    // the body.
    return *engine_->world()
                .find("Turntable/hatchback/Body")
                ->getComponent<MeshRenderer>()
                ->drawnMaterial();
  }
  const Texture* skinTexture(int skin) {
    return engine_->assets().find<Material>("skin_" + std::to_string(skin))->mainTexture.get();
  }
  int stored(const std::string& key) { return engine_->prefs().getInt(key, 0); }
};

TEST_F(SkinsAndPaint, ASkinIsBoughtOnlyWithMoreCoinsThanItCosts) {
  struct Case {
    // Owning exactly 10000 coins is refused, while 10500 buys the skin and leaves 10500 - 10000 =
    // 500.
    int coins;
    bool bought;
  } cases[] = {{10000, false}, {10500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    openGarage(c.coins);
    EXPECT_FALSE(interactable("Canvas/SkinPicker/Skin2"));
    ASSERT_EQ(tap("Canvas/SkinStore/Buy2"), "");
    EXPECT_EQ(stored("skin2"), c.bought ? 1 : 0);
    EXPECT_EQ(stored("totalGolds"), c.bought ? 500 : c.coins);
    EXPECT_EQ(interactable("Canvas/SkinStore/Buy2"), !c.bought);
    EXPECT_EQ(UiSystem::current()->findWidget("Canvas/SkinStore/Buy2/Badge")->activeSelf(),
              !c.bought);
    EXPECT_EQ(interactable("Canvas/SkinPicker/Skin2"), c.bought);  // ready to pick at once
  }
}

TEST_F(SkinsAndPaint, APickedSkinIsStoredAndWornByTheBodyOnTheNextVisit) {
  openGarage(20000);
  EXPECT_EQ(drawnBody().mainTexture.get(), skinTexture(1));  // skin 0 from the first start
  ASSERT_EQ(tap("Canvas/SkinStore/Buy3"), "");
  EXPECT_FALSE(interactable("Canvas/SkinPicker/Skin4"));  // not bought
  ASSERT_EQ(tap("Canvas/SkinPicker/Skin3"), "");
  // The stored choice counts from 0 while widgets and materials count from 1, so Skin3 is stored
  // as 2 and wears skin_3.
  EXPECT_EQ(stored("defaultSkin"), 2);
  EXPECT_EQ(drawnBody().mainTexture.get(), skinTexture(3));

  openGarage(-1, true);
  EXPECT_EQ(stored("skin3"), 1);
  EXPECT_EQ(drawnBody().mainTexture.get(), skinTexture(3));
}

TEST_F(SkinsAndPaint, APaintButtonPaintsTheModelAndTheColourComesBackWithTheGarage) {
  openGarage(0);
  // Copied by value, because drawnBody returns a reference to a material that the tap may change
  // or replace.
  const Color before = drawnBody().color;
  ASSERT_EQ(tap("Canvas/PaintButtons/PaintBlue"), "");
  EXPECT_EQ(drawnBody().color, paint::kBlue);
  EXPECT_NE(before, paint::kBlue);
  EXPECT_EQ(drawnBody().mainTexture.get(), skinTexture(1));  // paint keeps the skin
  EXPECT_TRUE(chngeclr::blue);

  // Reloads the scene within the same launch, so the static colour flags are still set when the
  // garage paints the body again.
  ASSERT_TRUE(loadNow("shop 1"));
  ASSERT_EQ(play(R"({"frames": 2})"), "");
  EXPECT_EQ(drawnBody().color, paint::kBlue);
}

}  // namespace
}  // namespace curbside
