// The reward cards: dealing the selected level's hand, the allowed opens, payouts and shuffles.
#include "game/menus/reward_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_timer.h"
#include "game/progress/cash_balance.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

using nlohmann::json;

// Deals reward hands from generated scenes and checks what the player can open, what each card
// pays and how the row is shuffled. CardsFixture turns lists of entries into a table and matching
// card templates, loads them and runs one frame, after which the handler has dealt the selected
// level. The tests click the laid-out cards directly and read the result from the cards, the
// handler, the preferences and the log. Deals are random, so the fixture takes a seed, and tests
// that need a particular card look it up by its template's name.
struct Entry {
  std::string kind;
  int value;
};
using Hand = std::vector<Entry>;

// A reward screen whose table holds the given hands; template "L<level>C<i>" backs entry i of
// level <level>, carries the entry's kind as its own and starts out showing "?".
struct CardsFixture {
  CardsFixture(const std::vector<Hand>& hands, int selectedLevel, json tweakLevel = {},
               std::uint32_t seed = 1) {
    // After the engine, which seeds its own stream.
    Random::seed(seed);
    registerUiTypes();
    registerGameTypes();
    installInput(engine);
    installUi(engine);
    // Stored before the load, since the handler picks its hand while starting.
    engine.prefs().setInt("CurrentSelectedLevel", selectedLevel);
    json templates = json::array(), table = json::array();
    for (std::size_t level = 0; level < hands.size(); ++level) {
      json entries = json::array();
      for (std::size_t i = 0; i < hands[level].size(); ++i) {
        // Level and entry both go into the name, so a laid-out card can be traced to its table
        // row: "L1C2" is the third entry of level 1.
        const std::string name = "L" + std::to_string(level) + "C" + std::to_string(i);
        const std::string path = "Templates/" + name;
        templates.push_back(
            {{"name", name},
             {"position", {5, 6, 7}},
             {"scale", {2, 2, 2}},
             {"components",
              {{{"type", "Card"},
                {"blankCard", path + "/Blank"},
                {"onCard", path + "/Face"},
                {"cardName", hands[level][i].kind},
                {"cardvalueTxt", path + "/Face/Value:Text"},
                {"val", -1}}}},
             {"children",
              {{{"name", "Blank"},
                {"components",
                 {{{"type", "Button"},
                   {"onClick", {{{"target", path + ":Card"}, {"operation", "clickCard"}}}}}}}},
               {{"name", "Face"},
                {"children",
                 {{{"name", "Value"}, {"components", {{{"type", "Text"}, {"text", "?"}}}}}}}}}}});
        // The real amount stands only in the table. The template holds -1 and "?", so an amount
        // shown on a dealt card must have been copied from here.
        entries.push_back({{"cardsName", hands[level][i].kind},
                           {"cardObj", path},
                           {"values", hands[level][i].value}});
      }
      json entry = {
          {"levelIndex", level}, {"howMuchCards", hands[level].size()}, {"cardsobj", entries}};
      // Only the selected level is changed, and update() replaces whole top-level keys. A tweak of
      // howMuchCards to 6 therefore leaves the four listed entries alone. The default tweak is a
      // JSON null, not an object, so it is skipped.
      if (static_cast<int>(level) == selectedLevel && tweakLevel.is_object())
        entry.update(tweakLevel);
      table.push_back(entry);
    }
    json scene = {{"objects",
                   {{{"name", "Screen"},
                     {"components",
                      {{{"type", "MagicCardsHandler"},
                        {"magicCardsObj", table},
                        {"parentObj", "Screen/Hand"},
                        {"GameCompleteButton", "Screen/Done:Button"},
                        {"CardClickCountText", "Screen/Count:Text"}}}},
                     {"children",
                      {{{"name", "Hand"}},
                       {{"name", "Done"}, {"components", {{{"type", "Button"}}}}},
                       {{"name", "Count"}, {"components", {{{"type", "Text"}}}}}}}},
                    {{"name", "Templates"}, {"active", false}, {"children", templates}}}}};
    EXPECT_TRUE(engine.scenes().loadFromText(scene.dump(), "Main 1"));
    // The hand is dealt during this frame; before it there would be no row to inspect.
    engine.frame(1.0 / 60);
    handler = engine.world().find("Screen")->getComponent<MagicCardsHandler>();
  }

  Transform& hand() const { return engine.world().find("Screen/Hand")->transform(); }
  // The laid-out cards, in row order, after destruction has settled.
  std::vector<Card*> laidOut() {
    std::vector<Card*> found;
    // A card marked for destruction may still be a child of the hand, so it is skipped and not
    // counted along with its replacement.
    for (Transform* child : hand().children())
      if (!child->gameObject().isDestroying())
        found.push_back(child->gameObject().getComponent<Card>());
    return found;
  }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (Card* card : laidOut()) found.push_back(card->name());
    return found;
  }
  // at() throws for an index outside the table, so call this only when the selected level has a
  // hand.
  int opens() const { return handler->magicCardsObj.at(handler->levelIndex).clickCount; }
  bool finished() const { return handler->GameCompleteButton->interactable; }
  std::string countText() const { return handler->CardClickCountText->text; }
  static bool faceDown(const Card& card) {
    return card.blankCard->activeSelf() && !card.onCard->activeSelf();
  }
  // Reads the button on the card's blank side, the one whose click event leads to clickCard.
  static bool clickable(const Card& card) {
    return card.blankCard->getComponent<Button>()->interactable;
  }

  // Mutable so that the const hand() can still return a transform that may be changed.
  mutable Engine engine;
  MagicCardsHandler* handler = nullptr;
};

// Cards of one kind with rising amounts: coins(3) pays 10, 20 and 30. Kinds repeat, so the tests
// tell the cards apart by object name.
Hand coins(int cards) {
  Hand hand;
  for (int i = 0; i < cards; ++i) hand.push_back({"Coins10", 10 * (i + 1)});
  return hand;
}

TEST(RewardCards, TheDrawnNumberOfOpensLocksTheRestAndFreesTheEndButton) {
  struct Case {
    int cards, opens;
  };
  for (Case c : {Case{4, 4}, Case{4, 1}, Case{6, 2}}) {
    SCOPED_TRACE(std::to_string(c.opens) + " of " + std::to_string(c.cards));
    // Level 1 is selected and level 0 holds a single card, so dealing from the wrong level shows
    // up in the row's size.
    CardsFixture f({Hand{{"Coins10", 1}}, coins(c.cards)}, 1);
    EXPECT_FALSE(f.finished());
    // Replaces the random draw after the deal so that the case knows how many opens to expect.
    // With 2 of 6, the first click leaves 1 to open, the second leaves 0 and the other four cards
    // lock.
    f.handler->magicCardsObj[1].clickCount = c.opens;
    // The pointers stay usable for the whole case because nothing reshuffles the row.
    std::vector<Card*> row = f.laidOut();
    ASSERT_EQ(static_cast<int>(row.size()), c.cards);
    for (Card* card : row)
      EXPECT_TRUE(CardsFixture::faceDown(*card) && CardsFixture::clickable(*card));
    for (int i = 0; i < c.opens; ++i) {
      // Checked before each click, so the end button may not come free until the last open has
      // been used.
      EXPECT_FALSE(f.finished());
      row[i]->clickCard();
      EXPECT_FALSE(CardsFixture::faceDown(*row[i]));
      EXPECT_FALSE(CardsFixture::clickable(*row[i])) << "an open card cannot be opened again";
      if (i + 1 < c.opens)
        EXPECT_EQ(f.countText(),
                  "You Have " + std::to_string(c.opens - i - 1) + " Magic Card To Open");
    }
    EXPECT_EQ(f.countText(), "You Have 0 Magic Card To Open");
    EXPECT_TRUE(f.finished());
    EXPECT_EQ(f.handler->count, 0);
    for (std::size_t i = c.opens; i < row.size(); ++i) {
      EXPECT_TRUE(CardsFixture::faceDown(*row[i]));
      EXPECT_FALSE(CardsFixture::clickable(*row[i])) << "the rest are locked";
    }
  }
}

TEST(RewardCards, EachStartDrawsOneToFourOpensNeverMoreThanTheHandHolds) {
  for (int cards : {4, 3}) {
    std::set<int> seen;
    // Fixed seeds make the draws repeatable, and there are enough of them for each allowed number
    // to turn up.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      CardsFixture f({coins(cards)}, 0, {}, seed);
      seen.insert(f.opens());
      EXPECT_EQ(f.countText(), "You Have " + std::to_string(f.opens()) + " Magic Card To Open");
    }
    // Equal sets prove both the limits and the coverage: a hand of 4 must give exactly 1 to 4, and
    // a hand of 3 exactly 1 to 3.
    std::set<int> expected;
    for (int i = 1; i <= std::min(cards, 4); ++i) expected.insert(i);
    EXPECT_EQ(seen, expected) << "hand of " << cards;
  }
}

TEST(RewardCards, AnOpenedCardPaysItsTableAmountIntoItsStoredCount) {
  struct Case {
    Entry entry;
    std::string shows;
    std::map<std::string, int> stored;  // on top of 10 in each count
    std::vector<std::string> lines;
  };
  // Kinds match by exact spelling: "Coins100" pays 250 onto 10 and gives 260, while "coins100"
  // pays nothing. Grenades and Health are announced in the log, yet their text stays "?" and no
  // count checked here moves.
  const std::vector<Case> cases = {
      {{"Coins100", 250}, "250", {{"totalGolds", 260}}, {"Coins val given"}},
      {{"Cash", 500}, "$500", {{"Cash", 510}, {"PLAYER_CASH", 510}}, {"Cash val given"}},
      {{"2C4_Bomb", 3}, "3", {{"c4bombinhand", 13}}, {"C4_Bomb given"}},
      {{"4SimpleBomb", 7}, "7", {{"totalbomb1_inhand", 17}}, {"SimpleBomb given"}},
      {{"Grenades", 40}, "?", {}, {"Grenades given"}},
      {{"Health", 40}, "?", {}, {"Health given"}},
      {{"coins100", 40}, "?", {}, {"Nothing to give", "Nothing to give Because coins100"}},
  };
  const char* keys[] = {"totalGolds", "c4bombinhand", "totalbomb1_inhand", "Cash", "PLAYER_CASH"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.kind);
    // Three Health cards fill up the hand; they change none of the checked counts. At least one
    // open is drawn, so the single click below is allowed.
    CardsFixture f({Hand{c.entry, {"Health", 1}, {"Health", 2}, {"Health", 3}}}, 0);
    for (const char* key : keys) f.engine.prefs().setInt(key, 10);
    // The balance is kept in memory as well as in the preferences. The loop above wrote only the
    // stored key, so without a reload a cash payout could build on an earlier amount.
    Solaris::PLAYER_CASH.reload();
    Card* card = nullptr;
    // The shuffle may put the card anywhere in the row, so it is found by its template's name.
    for (Card* laid : f.laidOut())
      if (laid->name() == "L0C0") card = laid;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cardvalueTxt->text, c.shows);
    LogCapture log;
    card->clickCard();
    for (const char* key : keys) {
      auto it = c.stored.find(key);
      // A key the case does not list must still hold its starting 10, which catches a payout into
      // the wrong count.
      EXPECT_EQ(f.engine.prefs().getInt(key), it == c.stored.end() ? 10 : it->second) << key;
    }
    // A cash card pays into the tally and the spendable balance alike; nothing else touches it.
    EXPECT_EQ(static_cast<int>(Solaris::PLAYER_CASH), f.engine.prefs().getInt("PLAYER_CASH"));
    for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
  }
}

// Every order of three cards comes up, and each deal holds every card once, laid out at unit
// scale and depth 0 where its template stands.
TEST(RewardCards, ShufflesLayOutEveryCardOnceInEveryOrder) {
  for (int cards : {3, 5, 6}) {
    std::set<std::vector<std::string>> orders;
    for (std::uint32_t seed = 1; seed <= 80; ++seed) {
      CardsFixture f({coins(cards)}, 0, {}, seed);
      std::vector<std::string> names = f.names();
      // Recorded before the sort below, which would otherwise make all the orders look the same.
      orders.insert(names);
      std::sort(names.begin(), names.end());
      std::vector<std::string> expected;
      for (int i = 0; i < cards; ++i) expected.push_back("L0C" + std::to_string(i));
      ASSERT_EQ(names, expected) << "seed " << seed;
      // The handler's own list must match the row, with nothing left over or missing.
      ASSERT_EQ(f.handler->tempList.size(), static_cast<std::size_t>(cards));
      for (Card* card : f.laidOut()) {
        // The template stands at (5, 6, 7) with scale 2, so a plain copy would fail here: the
        // scale must become 1 and the depth 0, while x and y are kept.
        const Transform& t = card->transform();
        EXPECT_EQ(t.localScale(), Vector3::one());
        EXPECT_EQ(t.localPosition(), Vector3(5, 6, 0));
      }
    }
    // Three cards have 3! = 6 orders, which 80 seeds can cover. Five cards have 120 and six have
    // 720, more than the number of deals, so full coverage is not asked of them.
    if (cards == 3) EXPECT_EQ(orders.size(), 6u);
  }
}

TEST(RewardCards, ReshufflingReplacesTheRowWithAFreshCopyOfTheHand) {
  CardsFixture f({coins(5)}, 0);
  // One card is opened first so that the face-down check at the end means something: a row that
  // was merely reordered would still show it open.
  f.laidOut().front()->clickCard();
  f.handler->shuffleClick();
  // Lets the old row's destruction finish. The cards must then be fetched again, because pointers
  // to the old ones are no longer valid.
  f.engine.frame(1.0 / 60);
  std::vector<Card*> row = f.laidOut();
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(f.handler->tempList.size(), 5u);
  EXPECT_EQ(f.handler->count, 0);
  for (Card* card : row) EXPECT_TRUE(CardsFixture::faceDown(*card));
}

// A table that does not fit the stored level or its own counts deals what it can, says so, and
// never keeps the player on the screen.
TEST(RewardCards, ABrokenTableIsReportedAndLeavesTheEndButtonUsable) {
  struct Case {
    const char* what;
    int selected;
    json tweak;
    std::size_t dealt;
    const char* error;
  };
  // The table has one level of four cards, so level 3 and level -1 both lie outside it. Asking for
  // 6 cards deals the 4 that exist, and an entry without a template deals none.
  const std::vector<Case> cases = {
      {"level past the table", 3, {}, 0, "no hand for level 3, the table holds 1"},
      {"negative level", -1, {}, 0, "no hand for level -1"},
      {"more cards than entries", 0, {{"howMuchCards", 6}}, 4, "wants 6 cards but lists 4"},
      {"entry without template",
       0,
       {{"cardsobj", {{{"cardsName", "Cash"}, {"values", 5}}}}, {"howMuchCards", 1}},
       0,
       "card 0 of level 0 has no card template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened before the fixture, because the errors are logged while the scene loads and starts.
    LogCapture log;
    CardsFixture f({coins(4)}, c.selected, c.tweak);
    EXPECT_EQ(f.laidOut().size(), c.dealt);
    // Exactly one report: a repeated message fails as well as a missing one.
    EXPECT_EQ(log.countContaining(c.error), 1);
    // With no cards there is no last click to free the end button, so it has to be usable from the
    // start.
    if (c.dealt == 0) EXPECT_TRUE(f.finished());
  }
}

TEST(CardsShuffle, LaysOutItsTemplatesAndReshufflesThemInPlace) {
  registerUiTypes();
  registerGameTypes();
  Engine engine;
  json templates = json::array(), obj = json::array();
  for (int i = 0; i < 3; ++i) {
    templates.push_back({{"name", "C" + std::to_string(i)}});
    obj.push_back("Templates/C" + std::to_string(i));
  }
  // The row object is its own parentObj, so the copies become its direct children, while the
  // templates sit under an inactive object.
  json scene = {
      {"objects",
       {{{"name", "Row"},
         {"components", {{{"type", "CardsShuffle"}, {"obj", obj}, {"parentObj", "Row"}}}}},
        {{"name", "Templates"}, {"active", false}, {"children", templates}}}}};
  ASSERT_TRUE(engine.scenes().loadFromText(scene.dump(), "Cards"));
  engine.frame(1.0 / 60);
  GameObject& row = *engine.world().find("Row");
  auto* shuffle = row.getComponent<CardsShuffle>();
  std::set<std::vector<std::string>> orders;
  // Each round checks first and shuffles afterwards, so round 0 covers the layout made at
  // start-up.
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> laid, held;
    for (Transform* child : row.transform().children())
      if (!child->gameObject().isDestroying()) laid.push_back(child->gameObject().name);
    // The shuffle reorders obj itself, so that list is the reference for the order of the row.
    for (Ref<GameObject>& t : shuffle->obj) held.push_back(t->name);
    EXPECT_EQ(laid, held) << "laid out in the order the shuffle left";
    orders.insert(held);
    shuffle->shuffleClick();
    // The replaced copies go away during this frame, before the next round reads the children.
    engine.frame(1.0 / 60);
  }
  // Three templates have 3! = 6 orders, and all of them must have come up within the 40 rounds.
  EXPECT_EQ(orders.size(), 6u);
}

}  // namespace
}  // namespace curbside
