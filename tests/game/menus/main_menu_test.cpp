// The main menu's set-up, its buttons, the links panel and the rating panel.
#include "game/menus/main_menu.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/services/house_ads.h"
#include "tests/game/menus/menu_layers.h"

namespace curbside {
namespace {

// Runs the menu components in a real engine loaded with one JSON scene, shared by all the tests
// here. MenuFixture installs the layers, stores the selected level, loads the scene and steps one
// frame. The tests then call the button handlers directly, with no simulated clicks. Effects are
// read back from the preferences, the recorded web addresses, the log and the scene itself. World
// lookup returns null for an inactive object, so a find() result also tells whether a panel is
// showing.
const char* kMenu = R"({"objects": [
  {"name": "Menu", "components": [
     {"type": "MainMenuController", "MoreAppsLink": "https://www.curbside.games/more",
      "LevelSelectionDialogue": "Dialogue"},
     {"type": "SceneLoaderScript", "LoadingMenu": "Panel", "LoadingSlider": "Panel/Bar:Slider"}]},
  {"name": "Dialogue", "active": false},
  {"name": "Panel", "children": [{"name": "Bar", "components": [{"type": "Slider"}]}]},
  {"name": "Social", "components": [{"type": "SocailManager", "pnal": "Links"}, {"type": "MainMenuSocial"}]},
  {"name": "Links"},
  {"name": "Rating", "components": [{"type": "rateUsManager", "yellowStar": "star_on", "blackStar": "star_off",
     "yourLimit": 3, "rateLink": "https://store.example/details?id=",
     "btns": ["Rating/S0:Button", "Rating/S1:Button", "Rating/S2:Button", "Rating/S3:Button", "Rating/S4:Button"]}],
   "children": [
     {"name": "S0", "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "S1", "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "S2", "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "S3", "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "S4", "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

struct MenuFixture {
  // The level is stored before the scene loads because the menu decides about the dialogue while
  // starting up. The one frame gives the components that start, so the tests see a settled menu.
  explicit MenuFixture(int storedSelectedLevel = 0) {
    ads = &testing::installMenuLayers(engine);
    engine.prefs().setInt("CurrentSelectedLevel", storedSelectedLevel);
    EXPECT_TRUE(engine.scenes().loadFromText(kMenu, "MainMenu", 3));
    engine.frame(1.0 / 60);
  }
  template <class T>
  T& component(const char* path) {
    // Neither pointer is checked, so the path must name an active object that carries a T.
    return *engine.world().find(path)->getComponent<T>();
  }
  const std::vector<std::string>& opened() {
    return engine.findSystem<ApplicationService>()->urls().recorded();
  }
  Engine engine;
  HouseAds* ads;
};

TEST(MainMenu, StartRecordsTheLevelCountShowsTheBannerAndTheDialogueOnlyAfterTheLastLevel) {
  {
    MenuFixture fresh;
    EXPECT_EQ(fresh.engine.prefs().getInt("TotalLevelsInGame"), 200);
    EXPECT_FALSE(fresh.engine.world().find("Dialogue")) << "hidden on a fresh install";
    EXPECT_TRUE(fresh.ads->bannerShown());
  }
  // 200 equals the level total checked above, which makes this the last-level case; the default of
  // 0 stands for a fresh install.
  MenuFixture finished(200);
  EXPECT_NE(finished.engine.world().find("Dialogue"), nullptr);
}

TEST(MainMenu, ButtonsOpenTheGarageTheLinksAndTheStorePageAndQuit) {
  MenuFixture f;
  MainMenuController& menu = f.component<MainMenuController>("Menu");
  menu.MoreAppsButtonOnClick();
  menu.RateUsButtonOnClick();
  // Fatal on a mismatch, because the next two lines index the list; the addresses are in the order
  // the buttons were pressed.
  ASSERT_EQ(f.opened().size(), 2u);
  EXPECT_EQ(f.opened()[0], "https://www.curbside.games/more");
  EXPECT_EQ(f.opened()[1], "https://play.google.com/store/apps/details?id=com.curbside.game");
  LogCapture log;
  menu.PlayButtonOnClick();
  EXPECT_NE(f.engine.world().find("Panel"), nullptr) << "the loading bar shows";
  // The test registers no scene called "shop 1", so the load ends in this message, which shows
  // which scene Play asked for.
  EXPECT_TRUE(log.contains("no scene named \"shop 1\" in the build list"))
      << "one load of the garage starts";
  menu.ExitButtonOnClick();
  EXPECT_TRUE(f.engine.quitRequested());
}

TEST(MainMenu, SocialPanelStartsHiddenAndQuittingHidesIt) {
  MenuFixture f;
  EXPECT_EQ(f.engine.world().find("Links"), nullptr);
  SocailManager& social = f.component<SocailManager>("Social");
  social.showPanal();
  EXPECT_NE(f.engine.world().find("Links"), nullptr);
  social.quitGame();
  EXPECT_TRUE(f.engine.quitRequested());
  EXPECT_EQ(f.engine.world().find("Links"), nullptr);
  social.getUserName();
  // The fallback "unset" tells a stored empty string apart from a key that was never written.
  EXPECT_EQ(f.engine.prefs().getString("playerName", "unset"), "");
}

TEST(RatingPanel, HighRatingsGoToTheStoreAndLowOnesJustClose) {
  struct Case {
    int star;  // -1: confirm without pressing any
    bool opensStore;
  };
  // The scene sets yourLimit to 3 and stars count from 0, so 3 is the lowest star that opens the
  // store and 2 the highest that does not.
  for (Case c : {Case{3, true}, Case{4, true}, Case{2, false}, Case{-1, false}}) {
    // A new scene for each case, since ok() hides the panel and leaves its result in the
    // preferences.
    MenuFixture f;
    rateUsManager& rating = f.component<rateUsManager>("Rating");
    if (c.star >= 0) rating.rateUs(c.star);
    for (int i = 0; i < 5; ++i) {
      std::string path = "Rating/S" + std::to_string(i);
      // Pressing star 2 must light images 0, 1 and 2 and leave 3 and 4 dark. With -1 no index is
      // small enough, so all five stay dark.
      EXPECT_EQ(f.engine.world().find(path.c_str())->getComponent<Image>()->sprite,
                i <= c.star ? "star_on" : "star_off")
          << "star " << c.star << ", image " << i;
    }
    rating.ok();
    EXPECT_EQ(f.engine.world().find("Rating"), nullptr) << "the panel closes either way";
    EXPECT_EQ(f.opened().size(), c.opensStore ? 1u : 0u) << "star " << c.star;
    EXPECT_EQ(f.engine.prefs().getInt("rate"), c.opensStore ? 1 : 0);
    // The list is empty for a low rating, so its first element may only be read here.
    if (c.opensStore)
      EXPECT_EQ(f.opened()[0], "https://store.example/details?id=com.curbside.game");
  }
}

}  // namespace
}  // namespace curbside
