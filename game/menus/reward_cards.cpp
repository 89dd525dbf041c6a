// The reward cards: dealing a level's hand, the shuffles, opening cards and paying them out.
#include "game/menus/reward_cards.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/store/pref_store.h"
#include "game/progress/cash_balance.h"
#include "game/progress/player_preferences.h"

namespace curbside {

namespace {

// The running tally of cash cards; what they pay also goes into the spendable balance, which is
// what the player sees and spends.
constexpr char kCashTallyKey[] = "Cash";

// The kinds a card name can stand for. A name that matches none of the lists becomes none, which
// pays nothing.
enum class Reward { cash, coins, c4Bombs, simpleBombs, grenades, health, none };

// Matches the whole name, including case. The number in a name plays no part in the payout:
// "Coins50" just selects the coins kind, and the amount comes from the card's val.
Reward rewardOf(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kCoins = {
      "Coins10", "Coins50", "Coins100", "Coins500", "Coins1000", "Coins2000", "Coins5000"};
  static constexpr std::array<std::string_view, 4> kC4 = {"1C4_Bomb", "2C4_Bomb", "3C4_Bomb",
                                                          "4C4_Bomb"};
  static constexpr std::array<std::string_view, 4> kSimple = {"1SimpleBomb", "2SimpleBomb",
                                                              "3SimpleBomb", "4SimpleBomb"};
  auto in = [name](const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (name == "Cash") return Reward::cash;
  if (in(kCoins)) return Reward::coins;
  if (in(kC4)) return Reward::c4Bombs;
  if (in(kSimple)) return Reward::simpleBombs;
  if (name == "Grenades") return Reward::grenades;
  if (name == "Health") return Reward::health;
  return Reward::none;
}

// Stored counts wrap like the 32-bit integers they are instead of overflowing.
std::int32_t wrappedSum(std::int32_t a, std::int32_t b) {
  // Unsigned addition wraps by definition, while signed overflow would be undefined. 2147483647
  // plus 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A copy of the template as the last child of the container, at unit scale and depth 0.
GameObject& layOutCopy(World& world, const GameObject& original, GameObject& container) {
  // Becoming the last sibling makes the order of the copies follow the order of the calls, so a
  // shuffled list shows up shuffled. The position keeps its x and y, and just z is flattened. The
  // world owns the copy, and the reference holds until the copy is destroyed.
  GameObject& copy = world.instantiate(original, &container.transform(), true);
  copy.transform().setAsLastSibling();
  copy.transform().setLocalScale(Vector3::one());
  Vector3 flat = copy.transform().localPosition();
  flat.z = 0;
  copy.transform().setLocalPosition(flat);
  return copy;
}

// Destroys every child of the container; true when there was one.
bool clearChildren(World& world, GameObject& container) {
  // Works on its own copy of the child list, so destroying children cannot disturb the loop, and
  // the result still tells whether there were any.
  const std::vector<Transform*> children = container.transform().children();
  for (Transform* child : children) world.destroy(child->gameObject());
  return !children.empty();
}

// Does nothing for an unset reference, which lets cards leave out either face.
void setShown(Ref<GameObject>& object, bool shown) {
  if (object) object->setActive(shown);
}

}  // namespace

// One entry of a hand: cardsName gives the kind of reward, cardObj the template to copy, and
// values the amount written onto that template.
void cards::reflect(TypeInfo<cards>& t) {
  t.field("cardsName", &cards::cardsName)
      .field("cardObj", &cards::cardObj)
      .field("values", &cards::values);
}

// The hand of one level. howMuchCards says how many entries from the front of cardsobj are dealt,
// and clickCount is overwritten by the draw in ForRandomCardClick(). The hand is found by its
// position in magicCardsObj, not by its levelIndex field.
void LevelsMagicCards::reflect(TypeInfo<LevelsMagicCards>& t) {
  t.field("levelIndex", &LevelsMagicCards::levelIndex)
      .field("howMuchCards", &LevelsMagicCards::howMuchCards)
      .field("clickCount", &LevelsMagicCards::clickCount)
      .field("cardsobj", &LevelsMagicCards::cardsobj);
}

// Puts the card face down whenever it is enabled, which includes a fresh copy that starts active.
void Card::onEnable() {
  setShown(blankCard, true);
  setShown(onCard, false);
}

void Card::clickCard() {
  // The button is disabled before its face is hidden, so a second click cannot count or pay the
  // same card again.
  if (blankCard) {
    if (auto* button = blankCard->getComponent<Button>()) button->setInteractable(false);
  }
  setShown(blankCard, false);
  setShown(onCard, true);
  // The laid-out copy sits inside its reward screen; a screen wired elsewhere is found by type.
  MagicCardsHandler* handler = getComponentInParent<MagicCardsHandler>();
  if (!handler) handler = world().findObjectOfType<MagicCardsHandler>();
  // The open is counted before the reward is paid, so the last allowed open already locks the hand
  // when its own payout runs. A missing handler is logged, and the card still pays.
  if (handler)
    handler->buttonclickCount();
  else
    Log::error("Card \"" + gameObject().path() + "\": no MagicCardsHandler to count the open");

  playerPreferenceManagerScript& preferences = preferenceAccessors();
  // The kind comes from the card's own cardName, while the amount in val was set while dealing
  // according to the entry's cardsName. The two names must mean the same kind, or the amount
  // written will not belong to the reward paid.
  switch (rewardOf(cardName)) {
    case Reward::cash:
      // The tally and the balance are updated separately: the tally adds val to its stored sum,
      // while the balance is credited with val alone.
      PrefStore::setInt(kCashTallyKey, wrappedSum(PrefStore::getInt(kCashTallyKey, 0), val));
      Solaris::credit(val);
      Log::info("Cash val given");
      break;
    case Reward::coins:
      preferences.SetTotalGolds(val);
      Log::info("Coins val given");
      break;
    case Reward::c4Bombs:
      preferences.SetTotalc4_BombInHand(val);
      Log::info("C4_Bomb given");
      break;
    case Reward::simpleBombs:
      preferences.SetTotalbomb1_InHand(val);
      Log::info("SimpleBomb given");
      break;
    case Reward::grenades:
      Log::info("Grenades given");
      break;
    case Reward::health:
      Log::info("Health given");
      break;
    case Reward::none:
      Log::info("Nothing to give");
      Log::info("Nothing to give Because " + cardName);
      break;
  }
}

void Card::reflect(TypeInfo<Card>& t) {
  t.field("blankCard", &Card::blankCard)
      .field("onCard", &Card::onCard)
      .field("cardName", &Card::cardName)
      .field("cardvalueTxt", &Card::cardvalueTxt)
      .field("val", &Card::val);
  t.operation("clickCard", &Card::clickCard);
}

void MagicCardsHandler::start() {
  // Dealing comes first because it sets levelIndex, which hand() needs, and fills tempList, whose
  // size caps the draw below.
  initializeCardsList(preferenceAccessors().GetCurrentSelectedLevel());
  // Without a hand there is nothing to open, so the screen must not hold the player.
  if (!hand() || tempList.empty()) {
    if (GameCompleteButton) GameCompleteButton->setInteractable(true);
    return;
  }
  // Stays locked until buttonclickCount() sees the last allowed open.
  if (GameCompleteButton) GameCompleteButton->setInteractable(false);
  ForRandomCardClick();
}

// Looks up the current level's hand, or null when levelIndex lies outside the table. The pointer
// goes into magicCardsObj, so it must not be kept across a change to that vector.
LevelsMagicCards* MagicCardsHandler::hand() {
  if (levelIndex < 0 || levelIndex >= static_cast<int>(magicCardsObj.size())) return nullptr;
  return &magicCardsObj[levelIndex];
}

void MagicCardsHandler::initializeCardsList(int levelNum) {
  Log::info("initializeCardsList");
  // Set before the lookup, as hand() reads it. For a level without a hand the index stays out of
  // range, so later calls also get null and do nothing but return or log.
  levelIndex = levelNum;
  Log::info("LevelIndex In MagicHandler = " + std::to_string(levelNum));
  LevelsMagicCards* level = hand();
  if (!level) {
    Log::error("MagicCardsHandler on \"" + gameObject().path() + "\": no hand for level " +
               std::to_string(levelNum) + ", the table holds " +
               std::to_string(magicCardsObj.size()));
    return;
  }
  const int n = level->howMuchCards;
  Log::info("How Much Cards Have to shown = " + std::to_string(n));
  const int available = static_cast<int>(level->cardsobj.size());
  if (n > available)
    Log::error("MagicCardsHandler on \"" + gameObject().path() + "\": level " +
               std::to_string(levelNum) + " wants " + std::to_string(n) + " cards but lists " +
               std::to_string(available));
  // Deals the smaller of the two numbers: 6 wanted with 4 listed deals 4. An empty or negative
  // count deals none.
  for (int i = 0; i < std::min(n, available); ++i) {
    cards& entry = level->cardsobj[i];
    Card* card = entry.cardObj ? entry.cardObj->getComponent<Card>() : nullptr;
    if (!card) {
      Log::error("MagicCardsHandler on \"" + gameObject().path() + "\": card " + std::to_string(i) +
                 " of level " + std::to_string(levelNum) + " has no card template");
      // A skipped entry makes the dealt hand smaller than howMuchCards, which is why the draw is
      // capped by the number of copies laid out instead.
      continue;
    }
    // The amount is written onto the template, so one template twice in a hand would show
    // and pay the later amount on both copies.
    if (std::find(cardsList.begin(), cardsList.end(), entry.cardObj) != cardsList.end())
      Log::warning("MagicCardsHandler: level " + std::to_string(levelNum) +
                   " names the card template \"" + entry.cardObj->name + "\" twice");
    // The amounts go onto the templates before shuffleClick() copies them, so the copies come out
    // with the right text and value. Cash is shown with a dollar sign, 500 as "$500"; coins and
    // bombs show the bare number.
    Reward kind = rewardOf(entry.cardsName);
    if (kind == Reward::cash) {
      if (card->cardvalueTxt) card->cardvalueTxt->setText("$" + std::to_string(entry.values));
      card->val = entry.values;
    } else if (kind == Reward::coins || kind == Reward::c4Bombs || kind == Reward::simpleBombs) {
      if (card->cardvalueTxt) card->cardvalueTxt->setText(std::to_string(entry.values));
      card->val = entry.values;
    } else {
      // For the other kinds the template keeps the text and val it was set up with.
      Log::info("Nothing to change");
    }
    // Keeps the template, not a copy. Later shuffles make new copies from this list.
    cardsList.push_back(entry.cardObj);
  }
  if (static_cast<int>(cardsList.size()) < kMostOpens)
    Log::warning("MagicCardsHandler: level " + std::to_string(levelNum) + " deals " +
                 std::to_string(cardsList.size()) + " cards, fewer than the " +
                 std::to_string(kMostOpens) + " opens a draw may allow");
  shuffleClick();
}

void MagicCardsHandler::ForRandomCardClick() {
  LevelsMagicCards* level = hand();
  if (!level) return;
  // The end of the range is exclusive, as in the shuffles' range(0, n), so the draw gives 1 to
  // kMostOpens.
  level->clickCount = Random::range(1, kMostOpens + 1);
  // A draw above a short hand could never be reached and would lock the screen for good.
  const int cardsDealt = static_cast<int>(tempList.size());
  // With 2 cards on the table a draw of 3 becomes 2. If nothing was laid out the draw stands, as a
  // cap of 0 could never be met by an open.
  if (cardsDealt > 0 && level->clickCount > cardsDealt) level->clickCount = cardsDealt;
  if (CardClickCountText)
    CardClickCountText->setText("You Have " + std::to_string(level->clickCount) +
                                " Magic Card To Open");
}

void MagicCardsHandler::shuffleClick() {
  // The new copies lie unopened, so counting begins again. clickCount is left alone: a reshuffle
  // does not draw a new allowance.
  count = 0;
  if (!parentObj) {
    Log::error("MagicCardsHandler on \"" + gameObject().path() + "\" has no card container");
    return;
  }
  // The references in tempList point at the copies just destroyed, so they go with them.
  if (clearChildren(world(), *parentObj)) tempList.clear();
  shuffleArray(cardsList);
  Log::info("CardsList.Capacity = " + std::to_string(cardsList.size()));
  // The templates have already been reordered in place, and laying out the copies in that order is
  // what puts the shuffle on screen.
  for (Ref<GameObject>& original : cardsList) {
    if (!original) continue;
    tempList.emplace_back(&layOutCopy(world(), *original, *parentObj));
  }
}

void MagicCardsHandler::shuffleArray(std::vector<Ref<GameObject>>& list) {
  const int n = static_cast<int>(list.size());
  // Swaps each position except the last with a random one from the whole list. For A, B, C with
  // picks 2 and 0, the first swap gives C, B, A and the second B, C, A. Lists of 0 or 1 entries
  // skip the loop, so range() is not called with an empty span.
  for (int k = 0; k < n - 1; ++k) swap(list, k, Random::range(0, n));
}

void MagicCardsHandler::swap(std::vector<Ref<GameObject>>& list, int a, int b) {
  // Qualified because the member named swap hides the library one. at() throws for an index
  // outside the list.
  std::swap(list.at(a), list.at(b));
}

// Shows the opens still allowed: 3 drawn and 1 used shows 2. Nothing is changed, and without a
// text or a hand nothing happens.
void MagicCardsHandler::showRemaining() {
  LevelsMagicCards* level = hand();
  if (CardClickCountText && level)
    CardClickCountText->setText("You Have " + std::to_string(level->clickCount - count) +
                                " Magic Card To Open");
}

void MagicCardsHandler::buttonclickCount() {
  LevelsMagicCards* level = hand();
  if (!level) {
    Log::error("MagicCardsHandler on \"" + gameObject().path() +
               "\": a card opened without a hand");
    return;
  }
  // Counted before the text is refreshed, and the text before the check below, because
  // disableAllCards() sets count back to 0. With 2 allowed opens the text goes to 1, then to 0,
  // and the second open locks the hand. Refreshing after the reset would show 2 again.
  count += 1;
  showRemaining();
  Log::info("Card Click = " + std::to_string(level->clickCount));
  Log::info("Count is =  = " + std::to_string(count));
  if (count == level->clickCount) {
    Log::info("calling here disable");
    disableAllCards();
    // Releases the button that start() locked, so the player can leave the screen.
    if (GameCompleteButton) GameCompleteButton->setInteractable(true);
  }
}

void MagicCardsHandler::disableAllCards() {
  count = 0;
  const std::string laidOut = std::to_string(tempList.size());
  Log::info(laidOut);
  for (Ref<GameObject>& copy : tempList) {
    Log::info(laidOut);
    if (!copy) continue;
    Transform& card = copy->transform();
    // Card templates must carry their button on the first child. The child count is checked first,
    // so a copy without children ends in the log message instead of a bad lookup.
    Button* button =
        card.childCount() > 0 ? card.child(0).gameObject().getComponent<Button>() : nullptr;
    if (button)
      button->setInteractable(false);
    else
      Log::error("MagicCardsHandler: the card \"" + copy->path() +
                 "\" has no button on its first child to lock");
  }
}

// Refreshes the text without counting an open.
void MagicCardsHandler::KrLoGal() {
  showRemaining();
}

void MagicCardsHandler::reflect(TypeInfo<MagicCardsHandler>& t) {
  t.field("magicCardsObj", &MagicCardsHandler::magicCardsObj)
      .field("levelIndex", &MagicCardsHandler::levelIndex)
      .field("count", &MagicCardsHandler::count)
      .field("cardsList", &MagicCardsHandler::cardsList)
      .field("tempList", &MagicCardsHandler::tempList)
      .field("parentObj", &MagicCardsHandler::parentObj)
      .field("GameCompleteButton", &MagicCardsHandler::GameCompleteButton)
      .field("CardClickCountText", &MagicCardsHandler::CardClickCountText);
  t.operation("initializeCardsList", &MagicCardsHandler::initializeCardsList)
      .operation("ForRandomCardClick", &MagicCardsHandler::ForRandomCardClick)
      .operation("shuffleClick", &MagicCardsHandler::shuffleClick)
      .operation("buttonclickCount", &MagicCardsHandler::buttonclickCount)
      .operation("disableAllCards", &MagicCardsHandler::disableAllCards)
      .operation("KrLoGal", &MagicCardsHandler::KrLoGal);
}

// Shuffles and lays out a fixed list of templates, with no amounts, draw or count of opens. The
// container is not cleared here, so children already in it stay beside the copies.
void CardsShuffle::start() {
  shuffleArray(obj);
  layOut();
}

void CardsShuffle::shuffleClick() {
  // The copies are not tracked in a list, so the container's children are what gets removed.
  // Without this step the old cards would remain next to the new ones.
  if (parentObj) clearChildren(world(), *parentObj);
  shuffleArray(obj);
  layOut();
}

void CardsShuffle::layOut() {
  if (!parentObj) {
    Log::error("CardsShuffle on \"" + gameObject().path() + "\" has no card container");
    return;
  }
  // Empty entries are skipped, so the container can end up with fewer cards than obj has slots.
  for (Ref<GameObject>& original : obj)
    if (original) layOutCopy(world(), *original, *parentObj);
}

void CardsShuffle::shuffleArray(std::vector<Ref<GameObject>>& array) {
  const int n = static_cast<int>(array.size());
  // Runs through the last position too, unlike the handler's shuffle. An empty list skips the
  // loop, and a single entry is swapped with itself.
  for (int k = 0; k < n; ++k) swap(array, k, Random::range(0, n));
}

void CardsShuffle::swap(std::vector<Ref<GameObject>>& array, int a, int b) {
  std::swap(array.at(a), array.at(b));
}

void CardsShuffle::reflect(TypeInfo<CardsShuffle>& t) {
  t.field("obj", &CardsShuffle::obj).field("parentObj", &CardsShuffle::parentObj);
  t.operation("shuffleClick", &CardsShuffle::shuffleClick);
}

// Adds the three behaviours. cards and LevelsMagicCards are not added here; they are plain data
// held inside the handler's magicCardsObj.
void registerRewardCardTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<Card>("Card");
  r.add<MagicCardsHandler>("MagicCardsHandler");
  r.add<CardsShuffle>("CardsShuffle");
}

}  // namespace curbside
