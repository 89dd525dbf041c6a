// The item shop: coins from "totalGolds" into the stored bomb counts.
#include "game/menus/item_shop.h"

#include <iterator>
#include <string>
#include <utility>

#include "engine/store/pref_store.h"

namespace curbside {

namespace {

// buy() writes these three keys and ItemShopScreen::update() reads them, which is the only link
// between the two classes. Changing a key would leave counts already saved under the old one
// unread.
constexpr char kCoinsKey[] = "totalGolds";
constexpr char kSimpleBombsKey[] = "totalbomb1_inhand";
constexpr char kC4BombsKey[] = "c4bombinhand";

// Stored counts wrap rather than overflow, as every other adding setter does.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  // Unsigned arithmetic wraps by definition where signed overflow is undefined: 2147483647 + 1
  // comes out as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void buy(const char* bombsKey, int amount, int price) {
  const std::int32_t coins = PrefStore::getInt(kCoinsKey, 0);
  // With a price of 2000, 2000 coins are refused and 2001 leave 1. A refusal returns before
  // anything is written.
  if (coins <= price) return;
  PrefStore::setInt(kCoinsKey, wrappingAdd(coins, -price));
  // A bomb count never stored reads as 0, so the first pack starts from there. Both writes precede
  // the save, which therefore covers payment and goods together.
  PrefStore::setInt(bombsKey, wrappingAdd(PrefStore::getInt(bombsKey, 0), amount));
  // Coins are earned slowly; a purchase should not be lost to a crash before the next flush.
  PrefStore::save();
}

}  // namespace

void StoreController::ClickEvents(int name) {
  // Numbers below 0 or from 6 up would index outside kOffers. Number 4, for example, picks 20 C4
  // bombs for 12000 coins.
  if (name < 0 || name >= static_cast<int>(std::size(kOffers))) return;
  const BombOffer& offer = kOffers[name];
  if (offer.c4)
    AwardC4_BombThroughCoins(offer.amount, offer.price);
  else
    AwardC1_BombThroughCoins(offer.amount, offer.price);
}

void StoreController::AwardC1_BombThroughCoins(int C1Bomb_Amount, int CoinsComsumed) {
  buy(kSimpleBombsKey, C1Bomb_Amount, CoinsComsumed);
}

void StoreController::AwardC4_BombThroughCoins(int C4Bomb_Amount, int CoinsComsumed) {
  buy(kC4BombsKey, C4Bomb_Amount, CoinsComsumed);
}

// Only the numbered entry is registered, so a button passes a number while amount and price come
// from kOffers.
void StoreController::reflect(TypeInfo<StoreController>& t) {
  t.operation("ClickEvents", &StoreController::ClickEvents);
}

void ItemShopScreen::update() {
  // The pairs hold pointers to the text members, so each handle is tested in place and an unset
  // one is skipped. A key not stored yet shows as 0.
  for (auto [text, key] :
       {std::pair{&coinsText, kCoinsKey}, std::pair{&simpleBombText, kSimpleBombsKey},
        std::pair{&c4BombText, kC4BombsKey}})
    if (*text) (*text)->setText(std::to_string(PrefStore::getInt(key, 0)));
}

void ItemShopScreen::showShop() {
  if (shopPanel) shopPanel->setActive(true);
}

void ItemShopScreen::hideShop() {
  if (shopPanel) shopPanel->setActive(false);
}

void ItemShopScreen::reflect(TypeInfo<ItemShopScreen>& t) {
  t.field("shopPanel", &ItemShopScreen::shopPanel)
      .field("coinsText", &ItemShopScreen::coinsText)
      .field("simpleBombText", &ItemShopScreen::simpleBombText)
      .field("c4BombText", &ItemShopScreen::c4BombText);
  t.operation("showShop", &ItemShopScreen::showShop)
      .operation("hideShop", &ItemShopScreen::hideShop);
}

void registerItemShopTypes() {
  TypeRegistry::instance().add<StoreController>("StoreController");
  TypeRegistry::instance().add<ItemShopScreen>("ItemShopScreen");
}

}  // namespace curbside
