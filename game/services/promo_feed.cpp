// The cross-promotion feed: download, tiles with their thumbnails, rotation and panels.
#include "game/services/promo_feed.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/strings.h"
#include "engine/net/fetch_service.h"
#include "engine/platform/application.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_service.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace curbside {

namespace {

// The feed body is logged, but a server controls it: long bodies are cut and control bytes
// written as \xNN so one log line stays one line.
constexpr std::size_t kLoggedBodyBytes = 256;

// Downloads a list of promoted games and turns each usable record into a clickable tile. The
// controller fetches and parses the body and builds the tiles, and each tile then downloads its
// own thumbnail. Each thumbnail that arrives adds an entry to the controller's tally, and once the
// tally equals the tile count the subscribed panels are called. A panel copies one random tile or
// all of them under itself, so the controller's own tiles stay in place. Fetch callbacks and
// listeners hold weak handles, because the object they serve may be gone when they run.
std::string printable(std::string_view text) {
  std::string out;
  const std::size_t shown = std::min(text.size(), kLoggedBodyBytes);
  for (std::size_t i = 0; i < shown; ++i) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
    // would pass the control test. They are copied unchanged.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high half of the byte gives the first digit and the low half the second: a newline,
      // 0x0a, becomes \x0a.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  // The cut counts input bytes, not written characters: a body of 1000 bytes gives its first 256,
  // then "... (1000 bytes)".
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// Hides through the CanvasGroup instead of the active flag, so a hidden tile stays active. A tile
// without that component is left as it is.
void setShown(GameObject& tile, bool shown) {
  if (auto* group = tile.getComponent<CanvasGroup>()) {
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
  }
}

}  // namespace

std::span<const char* const> enumNames(PromotionType) {
  // The position of a name is its enum value, Static 0 and Dynamic 1, so the order must follow the
  // enum. The array is static because the returned span only points at it.
  static constexpr std::array<const char*, 2> kNames = {"Static", "Dynamic"};
  return kNames;
}

// All or nothing: one bad record clears those already read, so callers never see a partial list.
// An empty array is a valid feed with no records.
FeedParseResult parsePromotionFeed(std::string_view body) {
  FeedParseResult result;
  JsonParseResult json = parseBoundedJson(body, 8);
  if (!json.ok()) {
    result.error = "not JSON: " + json.error;
    return result;
  }
  if (!json.value.is_array()) {
    result.error = "expected a list of records at the top level";
    return result;
  }
  // Checked before any record is read: 64 records pass, 65 are refused.
  if (json.value.size() > kMaxPromotedGames) {
    result.error = "holds " + std::to_string(json.value.size()) + " records, more than " +
                   std::to_string(kMaxPromotedGames);
    return result;
  }
  for (std::size_t i = 0; i < json.value.size(); ++i) {
    const nlohmann::json& element = json.value[i];
    const std::string where = "record " + std::to_string(i);
    if (!element.is_object()) {
      result.error = where + " is not an object";
      result.records.clear();
      return result;
    }
    GameAttributesServer record;
    for (auto it = element.begin(); it != element.end(); ++it) {
      // Keys that differ only in case write the same field, and the last one visited wins. Unknown
      // keys are skipped whatever their value, and absent ones leave the defaults: empty strings
      // and a false status.
      const std::string key = toLower(it.key());
      std::string* text = key == "thumbnail_url" ? &record.thumbnail_url
                          : key == "bundleid"    ? &record.bundleId
                                                 : nullptr;
      if (text) {
        if (!it.value().is_string()) {
          result.error = where + ": \"" + it.key() + "\" is not a string";
          result.records.clear();
          return result;
        }
        *text = it.value().get<std::string>();
      } else if (key == "status") {
        if (!it.value().is_boolean()) {
          result.error = where + ": \"status\" is not true or false";
          result.records.clear();
          return result;
        }
        record.status = it.value().get<bool>();
      }
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

// ---- tile ----

void ItemGame::awake() {
  btn_Game = getComponent<Button>();
  if (btn_Game) {
    Ref<ItemGame> self(this);
    btn_Game->onClick.addListener([self] {
      if (self) self->OnClick();
    });
  }
}

void ItemGame::Init(const GameAttributesServer& data) {
  // Stored before the early returns below, so a click and the Static draw still work on a tile
  // whose picture is never fetched.
  myData = data;
  if (!isActiveAndEnabled()) {
    Log::info("@@@");
    return;
  }
  WebFetch* fetch = nullptr;
  try {
    fetch = &FetchService::current();
  } catch (const std::exception&) {
    Log::info("@@@");
    return;
  }
  Ref<ItemGame> self(this);
  // The result may come after the tile is destroyed, so the callback checks its weak handle first.
  // The failure paths return without calling SetBool, so they add nothing to the controller's
  // tally.
  fetch->fetchImage(myData.thumbnail_url, [self](FetchResult result) {
    if (!self) return;
    if (!result.ok()) {
      Log::warning("WWW Error: " + result.error);
      return;
    }
    std::string why;
    std::shared_ptr<Texture> texture = Texture::fromPixels(result.image.width, result.image.height,
                                                           std::move(result.image.rgba), why);
    if (!texture) {
      Log::warning("WWW Error: thumbnail " + self->myData.thumbnail_url + ": " + why);
      return;
    }
    // The size is read here because the texture pointer is moved away in the next statement.
    const Rect whole(0, 0, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height()));
    std::shared_ptr<Sprite> sprite = Sprite::create(std::move(texture), whole, {0, 0});
    // Named after the tile, so a later download for another tile never replaces this picture.
    sprite->name = "promo-thumbnail-" + std::to_string(self->id());
    // Copied out before the sprite is moved into the assets; the image then refers to the sprite
    // by this name.
    const std::string name = sprite->name;
    Engine::current().assets().add(std::move(sprite));
    if (auto* image = self->getComponent<Image>()) image->setSprite(name);
    // Reported only after the picture is set, since the last report can make the panels copy the
    // tiles at once.
    if (Ref<InGamePromotion> feed = InGamePromotion::Instance()) feed->SetBool(true);
    // Checked again because SetBool can run subscribers' code, which may have destroyed this tile.
    if (self) self->stopAllRoutines();
  });
}

void ItemGame::OnClick() {
  if (myData.bundleId.empty()) return;
  Application::openUrl(myData.bundleId);
}

void ItemGame::reflect(TypeInfo<ItemGame>& t) {
  t.field("btn_Game", &ItemGame::btn_Game);
  t.operation("OnClick", &ItemGame::OnClick);
}

// ---- controller ----

void InGamePromotion::awake() {
  // Kept for the whole run; found by search, so a second one in a later scene stays as it is.
  world().dontDestroyOnLoad(gameObject());
}

void InGamePromotion::start() {
  if (url.empty()) {
    Log::info("Promotion feed has no address; no promoted games");
    return;
  }
  WebFetch* fetch = nullptr;
  try {
    fetch = &FetchService::current();
  } catch (const std::exception& e) {
    Log::info(std::string("Promotion feed not fetched: ") + e.what());
    return;
  }
  Ref<InGamePromotion> self(this);
  fetch->fetchText(url, [self](FetchResult result) {
    if (self) self->received(result.ok(), result.text, result.error);
  });
}

void InGamePromotion::received(bool fetched, const std::string& body, const std::string& error) {
  if (!fetched) {
    // No network is normal on a phone; one quiet line and the game goes on without promotions.
    Log::info("Promotion feed unavailable: " + error);
    return;
  }
  Log::info("#### " + printable(body) + " ####");
  // A body of just "0" ends here at info level; the parser would refuse it as not being a list and
  // log a warning.
  if (body == "0") {
    Log::info("Inside IF Condition");
    return;
  }
  Log::info("Else of IF Condition");
  FeedParseResult feed = parsePromotionFeed(body);
  if (!feed.ok()) {
    Log::warning("Promotion feed from " + printable(url) + " ignored: " + feed.error);
    return;
  }
  build(feed.records);
}

void InGamePromotion::build(const std::vector<GameAttributesServer>& records) {
  const std::string own = Application::identifier();
  for (const GameAttributesServer& record : records) {
    // The feed may list the running game itself, which is not promoted to its own players.
    if (record.bundleId == own) continue;
    if (record.bundleId.empty()) {
      Log::info("Promotion feed record without a bundleId left out");
      continue;
    }
    // Tested only when a record needs a tile, so a feed without usable records gives no warning.
    // Returning here leaves YesDownloaded false.
    if (!item_Game) {
      Log::warning("InGamePromotion on " + gameObject().name + " has no item_Game tile template");
      return;
    }
    GameObject& tile = world().instantiate(*item_Game, &transform(), true);
    tile.setActive(true);
    // Counted before Init starts the download, because Validate compares the arrivals with the
    // size of this list.
    ref_games.emplace_back(&tile);
    if (auto* item = tile.getComponent<ItemGame>()) {
      item->Init(record);
    } else {
      Log::warning("InGamePromotion tile template " + item_Game->name + " has no ItemGame");
    }
  }
  // Means the tiles exist, not that their pictures have arrived. onEnable relies on it to know
  // that a rotation can be started.
  YesDownloaded = true;
  startRotation();
}

void InGamePromotion::startRotation() {
  // The old routine is stopped first; two running together would hide each other's tiles.
  stopRoutine(rotation_);
  rotation_ = {};
  if (!isActiveAndEnabled() || ref_games.empty()) return;
  rotation_ = startRoutine(rotation(ref_games));
}

// Takes the list by value so the suspended routine owns its copy and later changes to the caller's
// list don't disturb the loop. It runs until its owner stops it. With two tiles, the first shows
// for seconds 0 to 3, the second for 3 to 6, then the first again.
Routine InGamePromotion::rotation(std::vector<Ref<GameObject>> tiles) {
  if (tiles.empty()) co_return;
  while (true) {
    for (std::size_t b = 0; b < tiles.size(); ++b) {
      for (const Ref<GameObject>& tile : tiles)
        if (tile) setShown(*tile, false);
      // A tile destroyed meanwhile keeps its turn, so nothing is shown for those three seconds.
      if (tiles[b]) setShown(*tiles[b], true);
      co_await WaitSeconds(3);
    }
  }
}

void InGamePromotion::onEnable() {
  Log::info("EEEEEEEEEEEEEEEEEEEEEEEEEEEEE");
  // Before the feed is built there is nothing to rotate, and build starts the rotation itself.
  // Enabling again later begins at the first tile.
  if (YesDownloaded) startRotation();
}

void InGamePromotion::onDisable() {
  Log::info("DDDDDDDDDDDDDDDDDDDDDDDDDDDD");
  stopRoutine(rotation_);
  rotation_ = {};
}

// Only stores the call. An owner that subscribes after the last thumbnail is called at the next
// Validate, for example through AdsCallAgain.
void InGamePromotion::subscribe(Ref<Component> owner, std::function<void()> call) {
  subscribers_.emplace_back(std::move(owner), std::move(call));
}

void InGamePromotion::SetBool(bool val) {
  // Validate looks at the number of entries, not at their values.
  tocheck.push_back(val);
  Validate();
}

void InGamePromotion::Validate() {
  // Panels of unloaded scenes are gone; their calls go with them.
  std::erase_if(subscribers_, [](const auto& s) { return !s.first; });
  if (tocheck.size() != ref_games.size() || subscribers_.empty()) return;
  // Iterates over a copy, since a call may subscribe again or re-enter Validate and change the
  // list.
  auto calls = subscribers_;
  for (auto& [owner, call] : calls)
    if (owner) call();
}

void InGamePromotion::AdsCallAgain() {
  Validate();
}

// The raw pointer is good only while the tile lives, so use it at once. With statuses true, false,
// true the draw is between two tiles, the first and the third.
GameObject* InGamePromotion::GetItemGame() {
  // Drawing only among the pickable tiles keeps the draw uniform over them and always ends.
  std::vector<GameObject*> pickable;
  for (const Ref<GameObject>& tile : ref_games) {
    if (!tile) continue;
    auto* item = tile->getComponent<ItemGame>();
    if (item && item->myData.status) pickable.push_back(tile.get());
  }
  if (pickable.empty()) return nullptr;
  return pickable[Random::range(0, static_cast<int>(pickable.size()))];
}

void InGamePromotion::reflect(TypeInfo<InGamePromotion>& t) {
  t.field("url", &InGamePromotion::url).field("item_Game", &InGamePromotion::item_Game);
  t.operation("AdsCallAgain", &InGamePromotion::AdsCallAgain)
      .operation("Validate", &InGamePromotion::Validate)
      .operation("SetBool", &InGamePromotion::SetBool);
}

// ---- panel ----

void ItemPromotionGame::start() {
  // Instance() creates a controller when no scene holds one and gives none while the application
  // quits.
  Ref<InGamePromotion> feed = InGamePromotion::Instance();
  if (!feed) return;
  Ref<ItemPromotionGame> self(this);
  feed->subscribe(Ref<Component>(this), [self] {
    if (self) self->Init();
  });
}

GameObject& ItemPromotionGame::copyTile(const GameObject& source) {
  GameObject& copy = world().instantiate(source, &transform(), true);
  copy.setActive(true);
  auto* from = source.getComponent<ItemGame>();
  auto* to = copy.getComponent<ItemGame>();
  // myData is not among the fields ItemGame::reflect lists, so it is handed over here; a click on
  // the copy needs its bundleId.
  if (from && to) to->myData = from->myData;
  return copy;
}

void ItemPromotionGame::Init() {
  Ref<InGamePromotion> feed = InGamePromotion::Instance();
  if (!feed) return;
  if (mode == PromotionType::Static) {
    startRoutine(showStatic());
    return;
  }
  for (const Ref<GameObject>& tile : feed->GetAllGames())
    if (tile) games.emplace_back(&copyTile(*tile));
  // The panel runs its own rotation over its copies, independent of the controller's.
  startRoutine(InGamePromotion::rotation(games));
}

Routine ItemPromotionGame::showStatic() {
  Ref<InGamePromotion> feed = InGamePromotion::Instance();
  GameObject* source = feed ? feed->GetItemGame() : nullptr;
  if (!source) co_return;  // no tile may be picked: the panel stays hidden
  GameObject& copy = copyTile(*source);
  game = &copy;
  // The panel's own three children come first; the tile goes behind them.
  if (transform().childCount() > 3) transform().child(3).setSiblingIndex(0);
  co_await WaitSeconds(0.1f);
  if (parent) {
    parent->alpha = 1;
    parent->interactable = true;
    parent->blocksRaycasts = true;
  }
  // The source may have been hidden by the controller's rotation when it was copied, so the copy
  // is shown explicitly.
  if (game) setShown(*game, true);
}

void ItemPromotionGame::OnExit() {
  // A closed panel is out of sight, so it stops catching touches too.
  if (!parent) return;
  parent->alpha = 0;
  parent->interactable = false;
  parent->blocksRaycasts = false;
}

void ItemPromotionGame::reflect(TypeInfo<ItemPromotionGame>& t) {
  t.field("mode", &ItemPromotionGame::mode).field("parent", &ItemPromotionGame::parent);
  t.operation("Init", &ItemPromotionGame::Init).operation("OnExit", &ItemPromotionGame::OnExit);
}

// ---- test screen ----

void myscript::start() {
  startRoutine(waitForFeed());
}

Routine myscript::waitForFeed() {
  co_await WaitSeconds(0);
  while (true) {
    Ref<InGamePromotion> feed = InGamePromotion::Instance();
    if (feed && feed->YesDownloaded) break;
    Log::info("%%%%%%%%%%%%%%%%%%%%%%%%%%%");
    // Gives the frame back between checks; without it this loop would never let the download
    // finish.
    co_await NextFrame();
  }
  if (chk) co_return;
  chk = true;
  Ref<InGamePromotion> feed = InGamePromotion::Instance();
  Log::info("$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$" + std::to_string(feed->ref_games.size()));
  GameObject* controller = world().find("InGamePromotion Controller");
  if (!controller) co_return;
  const int available = controller->transform().childCount();
  // Fills at most three entries: with two children, only 0 and 1 are set. Array grows when too
  // short, and entries beyond those stay as they were.
  for (int i = 0; i < 3 && i < available; ++i) {
    if (Array.size() <= static_cast<std::size_t>(i)) Array.resize(i + 1);
    Array[i] = &controller->transform().child(i).gameObject();
  }
}

void myscript::NextSceneLoad() {
  SceneService::current().loadScene(1);
}
void myscript::PreviousSceneLoad() {
  SceneService::current().loadScene(0);
}

void myscript::reflect(TypeInfo<myscript>& t) {
  t.field("chk", &myscript::chk).field("Array", &myscript::Array);
  t.operation("NextSceneLoad", &myscript::NextSceneLoad)
      .operation("PreviousSceneLoad", &myscript::PreviousSceneLoad);
}

}  // namespace curbside
