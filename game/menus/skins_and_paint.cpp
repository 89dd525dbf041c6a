// Skins and paint: skin ownership and choice from the store, body textures and paint colours.
#include "game/menus/skins_and_paint.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/scene/statics_registry.h"
#include "engine/scene/world.h"
#include "engine/store/pref_store.h"
#include "game/progress/player_preferences.h"

namespace curbside {

namespace {

using Getter = int (playerPreferenceManagerScript::*)() const;
using Setter = void (playerPreferenceManagerScript::*)(int);
using P = playerPreferenceManagerScript;

// Indexed by the zero-based skin number, so entry 0 is Getskin1 and entry 5 is Getskin6. An entry
// left out would be a null member pointer, and calling through it is undefined.
constexpr Getter kSkinGetters[kSkinCount] = {&P::Getskin1, &P::Getskin2, &P::Getskin3,
                                             &P::Getskin4, &P::Getskin5, &P::Getskin6};
// Must keep the order of kSkinGetters; with two entries swapped, a bought skin would be stored as
// one and read back as another.
constexpr Setter kSkinSetters[kSkinCount] = {&P::Setskin1, &P::Setskin2, &P::Setskin3,
                                             &P::Setskin4, &P::Setskin5, &P::Setskin6};

// The index is not checked, so callers keep skinNo within 0..kSkinCount - 1.
int storedSkin(int skinNo) {
  return (preferenceAccessors().*kSkinGetters[skinNo])();
}

// Stores exactly 1, the value the all-skins test compares with. The index is unchecked here too;
// BuyPlayerSkin tests it before calling.
void storeSkinOwned(int skinNo) {
  (preferenceAccessors().*kSkinSetters[skinNo])(1);
}

// Gives null both for an index past the end and for an empty reference, so callers handle a short
// list and a hole in one test. Only the upper end is checked; the index must not be negative.
template <class T>
T* entry(std::vector<Ref<T>>& list, int index) {
  return index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

// A button that is not there is skipped silently, which lets the picker run through all six skins
// with an empty button list.
void setInteractable(std::vector<Ref<Button>>& buttons, int index, bool on) {
  if (Button* button = entry(buttons, index)) button->setInteractable(on);
}

// Badges are only ever turned off here, so one that should show for an unowned skin has to be
// active in the scene already.
void hideBadge(std::vector<Ref<GameObject>>& badges, int index) {
  if (GameObject* badge = entry(badges, index)) badge->setActive(false);
}

// A list the scene wires short or with holes shows up in the log rather than as a dead button.
template <class T>
void warnIfIncomplete(const Component& owner, const char* type, const char* listName,
                      const std::vector<Ref<T>>& list, std::size_t expected) {
  const std::string where = std::string(type) + " on \"" + owner.gameObject().path() + "\": ";
  if (list.size() != expected)
    Log::warning(where + listName + " has " + std::to_string(list.size()) + " entries, expected " +
                 std::to_string(expected));
  // Runs over the entries that exist, whatever the expected count: a list of five with a hole at 2
  // gives the length warning and then one for entry 2.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]) Log::warning(where + listName + " entry " + std::to_string(i) + " is missing");
}

}  // namespace

std::string skinKey(int skinNo) {
  return "skin" + std::to_string(skinNo + 1);
}

// Writes only while the stored value is 0, so the store and the picker can both call it, in either
// order and repeatedly.
void ensureFirstSkinOwned() {
  if (storedSkin(0) == 0) storeSkinOwned(0);
}

// --- skin store ---

void SkinLockingUnlockingController::start() {
  warnIfIncomplete(*this, "SkinLockingUnlockingController", "SkinButtons", SkinButtons, kSkinCount);
  warnIfIncomplete(*this, "SkinLockingUnlockingController", "PriceImage", PriceImage, kSkinCount);
  ensureFirstSkinOwned();
  CheckLockingUnLockingSkin();
}

// Button k sells skin k + 1, so the loop stops one short of kSkinCount: k = 0..4 reads skins 1..5.
// Owning skin 2, for example, hides badge 1 and turns button 1 off, as there is nothing left to
// buy.
void SkinLockingUnlockingController::CheckLockingUnLockingSkin() {
  for (int k = 0; k < kSkinCount - 1; ++k) {
    if (storedSkin(k + 1) != 0) {
      hideBadge(PriceImage, k);
      setInteractable(SkinButtons, k, false);
    } else {
      setInteractable(SkinButtons, k, true);
    }
  }
  Log::info(std::to_string(storedSkin(5)) + "  $$");
  // Skins 3 and 4 need no test of their own: SkinClickEvents stores skin 5 either together with
  // them (case 4) or with the whole set (case 5).
  if (storedSkin(5) == 1 && storedSkin(1) == 1 && storedSkin(2) == 1) {
    hideBadge(PriceImage, 5);
    setInteractable(SkinButtons, 5, false);
  }
}

// The argument is the button's index, not a skin number: index 0 buys skin 1. An index outside
// 0..5 does nothing.
void SkinLockingUnlockingController::SkinClickEvents(int name) {
  switch (name) {
    case 0:
      UnlockSkinThroughCoins(1, 10000);
      break;
    case 1:
      UnlockSkinThroughCoins(2, 15000);
      break;
    case 2:
      UnlockSkinThroughCoins(3, 0);
      break;
    case 3:
      UnlockSkinThroughCoins(4, 0);
      break;
    case 4:
      // A price of 0 leaves the balance as it was, so each of the three skins meets the same test,
      // and they unlock together or not at all.
      for (int skin : {3, 4, 5}) UnlockSkinThroughCoins(skin, 0);
      break;
    case 5:
      UnLockAllSkins();
      break;
    default:
      break;
  }
}

// Ownership is not tested here; an owned skin is not charged again because
// CheckLockingUnLockingSkin has turned its button off.
void SkinLockingUnlockingController::UnlockSkinThroughCoins(int SkinNo, int CoinsComsumed) {
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  // With a price of 10000, a balance of 10000 returns here, while 10001 buys the skin and leaves 1
  // coin.
  if (preferences.GetTotalGolds() <= CoinsComsumed) return;
  // The price is handed over negated, as a change to the balance rather than the new balance.
  preferences.SetTotalGolds(-CoinsComsumed);
  BuyPlayerSkin(SkinNo);
}

// Registered as an operation, so it can be called without the coin test. The range check protects
// the unchecked table index in storeSkinOwned, and the buttons are refreshed either way.
void SkinLockingUnlockingController::BuyPlayerSkin(int SkinNo) {
  if (SkinNo >= 0 && SkinNo < kSkinCount) storeSkinOwned(SkinNo);
  CheckLockingUnLockingSkin();
}

// Neither reads nor changes the coin balance. The refresh comes after the loop, so it sees all
// skins owned and closes the all-skins offer as well.
void SkinLockingUnlockingController::UnLockAllSkins() {
  for (int skin = 0; skin < kSkinCount; ++skin) storeSkinOwned(skin);
  CheckLockingUnLockingSkin();
}

void SkinLockingUnlockingController::reflect(TypeInfo<SkinLockingUnlockingController>& t) {
  using C = SkinLockingUnlockingController;
  t.field("SkinButtons", &C::SkinButtons)
      .field("PriceImage", &C::PriceImage)
      .operation("CheckLockingUnLockingSkin", &C::CheckLockingUnLockingSkin)
      .operation("SkinClickEvents", &C::SkinClickEvents)
      .operation("BuyPlayerSkin", &C::BuyPlayerSkin)
      .operation("UnLockAllSkins", &C::UnLockAllSkins);
}

// --- skin picker ---

void SkinHandlerInGamePlay::awake() {
  // SkinButtons is left out of the check because an empty list is allowed there.
  warnIfIncomplete(*this, "SkinHandlerInGamePlay", "PlayerSkins", PlayerSkins, kSkinCount);
  if (!PlayerSkin)
    Log::warning("SkinHandlerInGamePlay on \"" + gameObject().path() + "\": no PlayerSkin");
  // Has to come before the button update, or on a first start the button of skin 0 would be turned
  // off.
  ensureFirstSkinOwned();
  CheckLockingUnLockingSkin();
  UpdatePlayerSkin(preferenceAccessors().GetdefaultSkin());
}

// Works the other way round from the store: button k stands for skin k itself, and owning the skin
// turns the button on.
void SkinHandlerInGamePlay::CheckLockingUnLockingSkin() {
  for (int k = 0; k < kSkinCount; ++k) setInteractable(SkinButtons, k, storedSkin(k) != 0);
}

void SkinHandlerInGamePlay::UpdatePlayerSkin(int SkinNo) {
  // Stored before the checks below, so the choice is kept even in a scene where the body material
  // is not wired.
  preferenceAccessors().SetdefaultSkin(SkinNo);
  // The lower bound matters for entry(), which tests only the upper end.
  if (SkinNo < 0 || SkinNo >= kSkinCount || !PlayerSkin) return;
  Material* skin = entry(PlayerSkins, SkinNo);
  if (!skin) return;  // warned about when the picker started
  // Writes into the shared body material, so renderers that use it directly change with it. Only
  // the texture is copied; the colour stays.
  PlayerSkin->mainTexture = skin->mainTexture;
  // Painted renderers draw their own copies of the body material, made before this choice.
  for (MeshRenderer* renderer : world().findObjectsOfType<MeshRenderer>(true))
    if (renderer->hasOwnMaterial() && renderer->sharedMaterial.get() == PlayerSkin.get())
      renderer->material().mainTexture = skin->mainTexture;
}

void SkinHandlerInGamePlay::reflect(TypeInfo<SkinHandlerInGamePlay>& t) {
  using C = SkinHandlerInGamePlay;
  t.field("PlayerSkin", &C::PlayerSkin)
      .field("PlayerSkins", &C::PlayerSkins)
      .field("SkinButtons", &C::SkinButtons)
      .operation("CheckLockingUnLockingSkin", &C::CheckLockingUnLockingSkin)
      .operation("UpdatePlayerSkin", &C::UpdatePlayerSkin);
}

// --- paint ---

void paint::paintRenderers(std::vector<Ref<MeshRenderer>>& renderers, int count, Color color,
                           const Component& owner, const char* listName) {
  // A list of 8 with a count of 10 paints entries 0..7; a list of 11 with the same count leaves
  // entry 10 alone.
  const int last = std::min(count, static_cast<int>(renderers.size()));
  for (int i = 0; i < last; ++i) {
    if (MeshRenderer* renderer = renderers[i].get())
      renderer->material().color = color;
    else
      Log::warning(std::string(listName) + " entry " + std::to_string(i) + " of \"" +
                   owner.gameObject().path() + "\" is missing; not painted");
  }
}

// The flag is static and stays set after the scene is gone, which is how playrclr::start learns of
// the choice. No button clears another's flag.
void chngeclr::Red() {
  red = true;
  paint::paintRenderers(myplayer, 11, paint::kRed, *this, "myplayer");
}
void chngeclr::Green() {
  gren = true;
  paint::paintRenderers(myplayer, 11, paint::kGreen, *this, "myplayer");
}
// Paints one renderer fewer than red and green: with 11 wired, Red and then Blue leaves entry 10
// red.
void chngeclr::Blue() {
  blue = true;
  paint::paintRenderers(myplayer, 10, paint::kBlue, *this, "myplayer");
}
void chngeclr::Gray() {
  gray = true;
  paint::paintRenderers(myplayer, 10, paint::kGray, *this, "myplayer");
}
void chngeclr::Yellow() {
  yellow = true;
  paint::paintRenderers(myplayer, 10, paint::kYellow, *this, "myplayer");
}
void chngeclr::Mangenta() {
  mangenta = true;
  paint::paintRenderers(myplayer, 10, paint::kMagenta, *this, "myplayer");
}
void chngeclr::Cyan() {
  cyan = true;
  paint::paintRenderers(myplayer, 10, paint::kCyan, *this, "myplayer");
}
void chngeclr::White() {
  white = true;
  paint::paintRenderers(myplayer, 10, paint::kWhite, *this, "myplayer");
}

// Resets the flags alone; renderers already painted keep their colour.
void chngeclr::clearFlags() {
  red = gren = blue = gray = yellow = mangenta = cyan = white = false;
}

void chngeclr::reflect(TypeInfo<chngeclr>& t) {
  t.field("myplayer", &chngeclr::myplayer)
      .operation("Red", &chngeclr::Red)
      .operation("Green", &chngeclr::Green)
      .operation("Blue", &chngeclr::Blue)
      .operation("Gray", &chngeclr::Gray)
      .operation("Yellow", &chngeclr::Yellow)
      .operation("Mangenta", &chngeclr::Mangenta)
      .operation("Cyan", &chngeclr::Cyan)
      .operation("White", &chngeclr::White);
}

// Choosing White and then Blue sets both flags; blue paints first and white covers it, so the
// vehicle ends up white. With no flag set, the materials are not touched.
void playrclr::start() {
  // Every chosen colour paints in this order, so the latest in it wins, not the latest chosen.
  const std::pair<bool, Color> order[] = {
      {chngeclr::red, paint::kRed},     {chngeclr::gren, paint::kGreen},
      {chngeclr::blue, paint::kBlue},   {chngeclr::yellow, paint::kYellow},
      {chngeclr::gray, paint::kGray},   {chngeclr::cyan, paint::kCyan},
      {chngeclr::white, paint::kWhite}, {chngeclr::mangenta, paint::kMagenta}};
  for (const auto& [chosen, color] : order)
    if (chosen) paint::paintRenderers(mplayer, 10, color, *this, "mplayer");
}

void playrclr::reflect(TypeInfo<playrclr>& t) {
  t.field("mplayer", &playrclr::mplayer);
}

// --- coin labels of the skin store ---

void SkinStoreCoins::update() {
  if (coinsText) coinsText->setText(std::to_string(preferenceAccessors().GetTotalGolds()));
}

void SkinStoreCoins::reflect(TypeInfo<SkinStoreCoins>& t) {
  t.field("coinsText", &SkinStoreCoins::coinsText);
}

void FreeSkinBadge::update() {
  // The store unlocks a free skin only with more coins than its price of 0.
  if (label) label->setText(preferenceAccessors().GetTotalGolds() > 0 ? freeText : needsCoinText);
}

void FreeSkinBadge::reflect(TypeInfo<FreeSkinBadge>& t) {
  t.field("label", &FreeSkinBadge::label)
      .field("freeText", &FreeSkinBadge::freeText)
      .field("needsCoinText", &FreeSkinBadge::needsCoinText);
}

void registerSkinTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<SkinLockingUnlockingController>("SkinLockingUnlockingController");
  types.add<SkinHandlerInGamePlay>("SkinHandlerInGamePlay");
  types.add<chngeclr>("chngeclr");
  types.add<playrclr>("playrclr");
  types.add<SkinStoreCoins>("SkinStoreCoins");
  types.add<FreeSkinBadge>("FreeSkinBadge");
  // The function reads the flags when it is called, so it reports their values at that moment, not
  // those at registration.
  StaticsRegistry::add("chngeclr.flags", [] {
    return nlohmann::json{{"red", chngeclr::red},       {"gren", chngeclr::gren},
                          {"blue", chngeclr::blue},     {"gray", chngeclr::gray},
                          {"yellow", chngeclr::yellow}, {"mangenta", chngeclr::mangenta},
                          {"cyan", chngeclr::cyan},     {"white", chngeclr::white}};
  });
}

// Resets the same eight flags as clearFlags; a new colour flag belongs in both, and in the
// snapshot above.
void resetSkinStatics() {
  chngeclr::red = chngeclr::gren = chngeclr::blue = chngeclr::gray = chngeclr::yellow =
      chngeclr::mangenta = chngeclr::cyan = chngeclr::white = false;
}

}  // namespace curbside
