// The item shop: a purchase needs more coins than the price and adds the pack to its count.
#include "game/menus/item_shop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

// Each case gets a fresh engine and store, clicks its offers in order and then compares coins,
// counts and texts.
TEST(ItemShop, PurchasesTakeCoinsOnlyAboveThePrice) {
  struct Case {
    int coins;
    std::vector<int> offers;
    int coinsAfter, bombs, c4;
  };
  // The price itself is not enough: 2000 coins leave offer 0 unsold, 2001 buy it and leave 1.
  // Three clicks on offer 3 take 8000 of 8001 coins in total, so at least the last click is
  // refused. Offers 6 and -1 do not exist and change nothing.
  for (Case c : {Case{2000, {0}, 2000, 0, 0}, Case{2001, {0}, 1, 5, 0},
                 Case{8001, {3, 3, 3}, 1, 0, 10}, Case{100000, {1, 2, 4, 5}, 52000, 70, 70},
                 Case{100000, {6, -1}, 100000, 0, 0}, Case{20000, {5}, 20000, 0, 0}}) {
    SCOPED_TRACE(c.coins);
    // The types have to be registered before the load, because the scene names its components by
    // type.
    registerUiTypes();
    registerGameTypes();
    Engine engine;
    installUi(engine);
    ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "Shop", "components": [{"type": "StoreController"}, {"type": "ItemShopScreen",
         "coinsText": "Coins:Text", "simpleBombText": "Bombs:Text", "c4BombText": "C4:Text"}]},
      {"name": "Coins", "components": [{"type": "Text"}]},
      {"name": "Bombs", "components": [{"type": "Text"}]},
      {"name": "C4", "components": [{"type": "Text"}]}]})",
                                             "MainMenu", 3));
    engine.prefs().setInt("totalGolds", c.coins);
    auto* shop = engine.world().findObjectOfType<StoreController>();
    for (int offer : c.offers) shop->ClickEvents(offer);
    // The coins were written after the scene was loaded, so the texts depend on this single frame
    // to catch up.
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.prefs().getInt("totalGolds"), c.coinsAfter);
    EXPECT_EQ(engine.prefs().getInt("totalbomb1_inhand"), c.bombs);
    EXPECT_EQ(engine.prefs().getInt("c4bombinhand"), c.c4);
    EXPECT_EQ(engine.world().find("Coins")->getComponent<Text>()->text,
              std::to_string(c.coinsAfter))
        << "the screen shows the counts at once";
    EXPECT_EQ(engine.world().find("C4")->getComponent<Text>()->text, std::to_string(c.c4));
  }
}

}  // namespace
}  // namespace curbside
