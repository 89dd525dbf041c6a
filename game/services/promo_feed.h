// The cross-promotion feed: the controller that downloads promoted games, their tiles, the
// promotion panels that show them and the feed's test screen.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/named_enum_traits.h"
#include "engine/scene/routines.h"
#include "engine/scene/type_registry.h"
#include "game/services/singleton.h"

namespace curbside {

class Button;
class CanvasGroup;
class GameObject;

// One feed record.
struct GameAttributesServer {
  std::string thumbnail_url;
  std::string bundleId;  // the promoted game's identifier, also opened as its link
  bool status = false;   // may be picked for a Static panel
};

// The records of a cross-promotion feed body, or why it could not be read.
struct FeedParseResult {
  std::vector<GameAttributesServer> records;
  std::string error;  // empty when the body was a list of records
  bool ok() const { return error.empty(); }
};

// A feed body holds at most this many records; a longer list is refused whole.
inline constexpr std::size_t kMaxPromotedGames = 64;

// Reads a feed body: a top-level array of objects whose keys match without regard to case.
// Never throws; a body of another shape gives the reason and no records.
FeedParseResult parsePromotionFeed(std::string_view body);

enum class PromotionType { Static = 0, Dynamic = 1 };
std::span<const char* const> enumNames(PromotionType);
template <>
struct FieldTraits<PromotionType> : NamedEnumTraits<PromotionType> {};

// One clickable promoted game: its picture arrives by download, a click opens its link.
class ItemGame : public Behaviour {
 public:
  Ref<Button> btn_Game;
  GameAttributesServer myData;

  void awake() override;
  // Keeps the record and downloads its thumbnail.
  void Init(const GameAttributesServer& data);
  void OnClick();

  static void reflect(TypeInfo<ItemGame>& t);
};

// Downloads the feed before its first frame and keeps one tile per promoted game, showing them
// one at a time. It lives for the whole run and panels of later scenes reach it through Instance().
class InGamePromotion : public Singleton<InGamePromotion> {
 public:
  std::string url;
  Ref<GameObject> item_Game;  // tile template: ItemGame, Image, Button and CanvasGroup
  std::vector<Ref<GameObject>> ref_games;
  std::vector<bool> tocheck;
  bool YesDownloaded = false;

  // del_ItemPromotionGame: called in subscription order once every thumbnail has arrived. A
  // subscriber whose owner is gone is dropped.
  void subscribe(Ref<Component> owner, std::function<void()> call);
  std::size_t subscriberCount() const { return subscribers_.size(); }

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

  void SetBool(bool val);
  void Validate();
  void AdsCallAgain();
  // A random tile whose record has status set; none when there is no such tile.
  GameObject* GetItemGame();
  const std::vector<Ref<GameObject>>& GetAllGames() const { return ref_games; }

  // Stepped by the tiles' owner: one visible and touchable, three seconds each, round and round.
  static Routine rotation(std::vector<Ref<GameObject>> tiles);

  static void reflect(TypeInfo<InGamePromotion>& t);

 private:
  void received(bool fetched, const std::string& body, const std::string& error);
  void build(const std::vector<GameAttributesServer>& records);
  void startRotation();

  std::vector<std::pair<Ref<Component>, std::function<void()>>> subscribers_;
  RoutineHandle rotation_;
};

// A panel that shows the promoted games once all their pictures have arrived.
class ItemPromotionGame : public Behaviour {
 public:
  PromotionType mode = PromotionType::Static;
  std::vector<Ref<GameObject>> games;
  Ref<GameObject> game;
  Ref<CanvasGroup> parent;

  void start() override;
  void Init();
  void OnExit();

  static void reflect(TypeInfo<ItemPromotionGame>& t);

 private:
  Routine showStatic();
  GameObject& copyTile(const GameObject& source);
};

// The feed's test screen: waits for the tiles and picks up the first three.
class myscript : public Behaviour {
 public:
  bool chk = false;
  std::vector<Ref<GameObject>> Array;

  void start() override;
  void NextSceneLoad();
  void PreviousSceneLoad();

  static void reflect(TypeInfo<myscript>& t);

 private:
  Routine waitForFeed();
};

}  // namespace curbside
