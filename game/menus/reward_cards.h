// The reward cards: a per-level hand of face-down cards, the random number the player may open,
// their payouts into the store, and a plain shuffled card row without rewards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace curbside {

// One entry of a level's hand: the reward kind, the card template and the amount it pays.
struct cards {
  std::string cardsName;
  Ref<GameObject> cardObj;
  std::int32_t values = 0;

  static void reflect(TypeInfo<cards>& t);
};

// One level's hand; clickCount is drawn afresh each time the reward screen starts.
struct LevelsMagicCards {
  int levelIndex = 0;  // a label for the editor only
  int howMuchCards = 0;
  int clickCount = 0;
  std::vector<cards> cardsobj;

  static void reflect(TypeInfo<LevelsMagicCards>& t);
};

// A card template: face-down side with the button that turns it, face-up side with the amount.
class Card : public Behaviour {
 public:
  Ref<GameObject> blankCard, onCard;
  std::string cardName;
  Ref<Text> cardvalueTxt;
  std::int32_t val = 0;

  void onEnable() override;
  void clickCard();

  static void reflect(TypeInfo<Card>& t);
};

// The reward screen after a level: a hand of face-down cards, some of which the player opens.
class MagicCardsHandler : public Behaviour {
 public:
  // Most opens a draw can give; a hand should hold at least this many cards.
  static constexpr int kMostOpens = 4;

  std::vector<LevelsMagicCards> magicCardsObj;  // indexed by level number
  int levelIndex = 0;
  int count = 0;
  std::vector<Ref<GameObject>> cardsList;  // templates of the hand
  std::vector<Ref<GameObject>> tempList;   // the laid-out copies
  Ref<GameObject> parentObj;
  Ref<Button> GameCompleteButton;
  Ref<Text> CardClickCountText;

  void start() override;

  void initializeCardsList(int levelNum);
  void ForRandomCardClick();
  void shuffleClick();
  void shuffleArray(std::vector<Ref<GameObject>>& list);
  void swap(std::vector<Ref<GameObject>>& list, int a, int b);
  void buttonclickCount();
  void disableAllCards();
  void KrLoGal();

  static void reflect(TypeInfo<MagicCardsHandler>& t);

 private:
  // The level entry the hand came from, or null when the level has none.
  LevelsMagicCards* hand();
  void showRemaining();
};

// Shuffles and lays out a fixed set of card templates, with no rewards.
class CardsShuffle : public Behaviour {
 public:
  std::vector<Ref<GameObject>> obj;
  Ref<GameObject> parentObj;

  void start() override;
  void shuffleClick();
  void shuffleArray(std::vector<Ref<GameObject>>& array);
  void swap(std::vector<Ref<GameObject>>& array, int a, int b);

  static void reflect(TypeInfo<CardsShuffle>& t);

 private:
  void layOut();
};

void registerRewardCardTypes();

}  // namespace curbside
