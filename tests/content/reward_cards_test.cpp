// The reward screen prefab over the real content: its table of 200 hands, and a hand played by
// taps from the deal to the end button.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_timer.h"
#include "game/menus/reward_cards.h"
#include "game/progress/cash_balance.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

constexpr char kScreen[] = "Canvas/RewardCards";

class RewardCardsScreen : public testing::ContentTest {
 protected:
  // A canvas holding only the reward screen, opened for the stored level.
  MagicCardsHandler* open(int selectedLevel) {
    // The steps here keep an order: launch first, because the store written to belongs to the new
    // engine, and the level before the scene, because the hand dealt is the stored level's.
    Engine& engine = launch();
    engine.prefs().setInt("CurrentSelectedLevel", selectedLevel);
    // PLAYER_CASH is static and outlives a launch. Without the reload, cash won in one round of a
    // test's loop could carry into the next, where the balance must equal that hand's cash alone.
    Solaris::PLAYER_CASH.reload();
    const std::string scene = R"({"objects": [{"name": "Canvas", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Canvas"}], "children": [{"prefab": "RewardCards"}]}]})";
    EXPECT_TRUE(engine.scenes().loadFromText(scene, "Cards"));
    EXPECT_EQ(play(R"({"frames": 2})"), "");
    return engine.world().findObjectOfType<MagicCardsHandler>();
  }
  // Card names in child order, which the tests use as the dealt order. It needs open() to have
  // run, as a missing Hand object is not checked for.
  std::vector<std::string> row() {
    std::vector<std::string> names;
    for (Transform* card :
         engine_->world().find(std::string(kScreen) + "/Hand")->transform().children())
      names.push_back(card->gameObject().name);
    return names;
  }
  // Gives an empty string when the tap went through and the script's error otherwise; the tests
  // use both results, the second to show that a card is locked. Cards are found by name, so names
  // within a hand must differ.
  std::string tapCard(const std::string& name) {
    return play(R"({"tap": ")" + std::string(kScreen) + "/Hand/" + name + R"(/Blank"}
{"frames": 2})");
  }
};

TEST_F(RewardCardsScreen, EveryLevelHasAHandOfAtLeastFourDistinctKnownCards) {
  MagicCardsHandler* handler = open(0);
  ASSERT_TRUE(handler);
  ASSERT_EQ(handler->magicCardsObj.size(), 200u);
  for (std::size_t level = 0; level < 200; ++level) {
    const LevelsMagicCards& hand = handler->magicCardsObj[level];
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_GE(hand.howMuchCards, MagicCardsHandler::kMostOpens);
    // The count is stored apart from the list, so the two could drift when the table is edited.
    EXPECT_EQ(hand.howMuchCards, static_cast<int>(hand.cardsobj.size()));
    std::set<const GameObject*> templates;
    for (const cards& entry : hand.cardsobj) {
      ASSERT_TRUE(entry.cardObj) << entry.cardsName;
      // Compares template objects, not names: insert() reports false when an earlier entry already
      // uses the same one.
      EXPECT_TRUE(templates.insert(entry.cardObj.get()).second) << "twice: " << entry.cardsName;
      const Card* card = entry.cardObj->getComponent<Card>();
      ASSERT_TRUE(card);
      EXPECT_EQ(card->cardName, entry.cardsName) << "the template pays what the entry shows";
      EXPECT_GT(entry.values, 0) << entry.cardsName;
    }
  }
}

TEST_F(RewardCardsScreen, AHandIsPlayedByTapsUntilTheEndButtonLeadsOn) {
  // Zero-based levels: the first and last of the 200 hands and one in between.
  for (int level : {0, 137, 199}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Declared before open() so that errors logged while launching and loading count in the last
    // check as well.
    LogCapture log;
    MagicCardsHandler* handler = open(level);
    ASSERT_TRUE(handler);
    const LevelsMagicCards& hand = handler->magicCardsObj[level];
    std::map<std::string, int> amount;
    for (const cards& entry : hand.cardsobj) amount[entry.cardsName] = entry.values;

    std::vector<std::string> dealt = row();
    // Multisets ignore the order of the deal but still show a card that is missing or dealt twice.
    std::multiset<std::string> kinds(dealt.begin(), dealt.end()), expected;
    for (const cards& entry : hand.cardsobj) expected.insert(entry.cardsName);
    EXPECT_EQ(kinds, expected) << "the selected level's hand, every card once";
    const int opens = hand.clickCount;
    ASSERT_GE(opens, 1);
    ASSERT_LE(opens, 4);
    EXPECT_NE(play(R"({"tap_label": "Continue"})"), "") << "the end button waits for the cards";

    std::map<std::string, int> stored;
    for (int i = 0; i < opens; ++i) {
      const std::string& kind = dealt[i];
      ASSERT_EQ(tapCard(kind), "") << kind;
      // Several kinds can pay into one key, hence the sum below: two Coins cards of 5 and 10 would
      // make totalGolds 15. A kind matching no case is still tapped, but its amount and label go
      // unchecked.
      const char* key = kind == "Cash"                                 ? "Cash"
                        : kind.rfind("Coins", 0) == 0                  ? "totalGolds"
                        : kind.find("C4_Bomb") != std::string::npos    ? "c4bombinhand"
                        : kind.find("SimpleBomb") != std::string::npos ? "totalbomb1_inhand"
                                                                       : "";
      if (*key) stored[key] += amount[kind];
      const std::string shown = engine_->world()
                                    .find(std::string(kScreen) + "/Hand/" + kind + "/Face/Value")
                                    ->getComponent<Text>()
                                    ->text;
      if (*key) EXPECT_EQ(shown, (kind == "Cash" ? "$" : "") + std::to_string(amount[kind]));
    }
    // A key that no opened card paid into reads as 0 from the map, so this also proves the other
    // counters stayed untouched.
    for (const char* key : {"Cash", "totalGolds", "c4bombinhand", "totalbomb1_inhand"})
      EXPECT_EQ(engine_->prefs().getInt(key, 0), stored[key]) << key;
    EXPECT_EQ(engine_->prefs().getInt(Solaris::kCashKey, 0), stored["Cash"])
        << "cash cards pay into the spendable balance too";
    EXPECT_EQ(handler->CardClickCountText->text, "You Have 0 Magic Card To Open");
    // With six cards and four opens, this taps the cards at index 4 and 5.
    for (std::size_t i = opens; i < dealt.size(); ++i)
      EXPECT_NE(tapCard(dealt[i]), "") << dealt[i] << " is locked";

    // The same tap failed before any card was open. Neither handler nor hand is used after it,
    // since the screen they belong to is gone.
    ASSERT_EQ(play(R"({"tap_label": "Continue"}
{"frames": 2})"),
              "");
    EXPECT_FALSE(engine_->world().find(kScreen)) << "continuing uncovers the panel beneath";
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::error) << line.text;
  }
}

}  // namespace
}  // namespace curbside
