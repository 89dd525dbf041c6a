// The item shop: six bomb packs bought with the stored coins.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

// One pack of the shop, by button number.
struct BombOffer {
  bool c4 = false;
  std::int32_t amount = 0;
  std::int32_t price = 0;
};

// The item shop buttons: bomb packs bought with coins.
class StoreController : public Behaviour {
 public:
  static constexpr BombOffer kOffers[] = {{false, 5, 2000}, {false, 20, 6000}, {false, 50, 10000},
                                          {true, 5, 4000},  {true, 20, 12000}, {true, 50, 20000}};

  // Bound to the offer buttons with their number; any other number does nothing.
  void ClickEvents(int name);
  // A purchase needs more coins than the price: exactly the price is not enough.
  void AwardC1_BombThroughCoins(int C1Bomb_Amount, int CoinsComsumed);
  void AwardC4_BombThroughCoins(int C4Bomb_Amount, int CoinsComsumed);

  static void reflect(TypeInfo<StoreController>& t);
};

// The shop screen: opening and closing its panel, and the counts of coins and bombs, read from
// the store each frame so a purchase shows at once.
class ItemShopScreen : public Behaviour {
 public:
  Ref<GameObject> shopPanel;
  Ref<Text> coinsText, simpleBombText, c4BombText;

  void update() override;
  void showShop();
  void hideShop();

  static void reflect(TypeInfo<ItemShopScreen>& t);
};

void registerItemShopTypes();

}  // namespace curbside
