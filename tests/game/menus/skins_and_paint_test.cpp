// Skins and paint: buying skins for coins, the store and picker buttons, the chosen body texture,
// the colour buttons and the paint applier's order.
#include "game/menus/skins_and_paint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

// Checks the skin store, the skin picker and the car paint together, since they meet in one "body"
// material and in the stored preferences. The text helpers here build a scene in which six store
// buttons, six picker buttons and the car's parts refer to each other by path. SkinFixture
// registers the materials and stores the starting values before it opens that scene, because the
// components read them on starting. The tests then call the handlers and compare ownership,
// buttons and badges as strings of 0s and 1s, one digit per slot. The colour flags are static and
// outlive a scene, so the fixture clears them first.
std::string list(const std::string& prefix, int count, const std::string& suffix = "") {
  std::string out = "[";
  for (int i = 0; i < count; ++i)
    out += (i ? ", \"" : "\"") + prefix + std::to_string(i) + suffix + "\"";
  return out + "]";
}

// A store, a picker over the "body" material and a car of `renderers` body parts with a paint
// applier; the colour buttons paint the same parts.
std::string scene(int renderers) {
  std::string objects = R"({"objects": [
  {"name": "Store", "components": [{"type": "SkinLockingUnlockingController",
     "SkinButtons": )" + list("Buy", 6, ":Button") +
                        R"(, "PriceImage": )" + list("Buy", 6, "/Badge") + R"(}]},
  {"name": "Picker", "components": [{"type": "SkinHandlerInGamePlay", "PlayerSkin": "body",
     "PlayerSkins": )" + list("skin", 6) +
                        R"(, "SkinButtons": )" + list("Pick", 6, ":Button") + R"(}]},
  {"name": "Paint", "components": [{"type": "chngeclr", "myplayer": )" +
                        list("Car/Part", renderers, ":MeshRenderer") + R"(}]},
  {"name": "Car", "components": [{"type": "playrclr", "mplayer": )" +
                        list("Car/Part", renderers, ":MeshRenderer") + R"(}], "children": [)";
  // All the parts start on the same shared material, so a change to it reaches each part that has
  // not been painted.
  for (int i = 0; i < renderers; ++i)
    objects += std::string(i ? ", " : "") + R"({"name": "Part)" + std::to_string(i) +
               R"(", "components": [{"type": "MeshRenderer", "sharedMaterial": "body"}]})";
  objects += "]}";
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    objects += R"(, {"name": "Buy)" + n + R"(", "components": [{"type": "Button"}],
      "children": [{"name": "Badge"}]}, {"name": "Pick)" +
               n + R"(", "components": [{"type": "Button"}]})";
  }
  return objects + "]}";
}

struct SkinFixture {
  explicit SkinFixture(const std::map<std::string, int>& stored = {}, int renderers = 12,
                       bool load = true) {
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerGameTypes();
    installInput(engine);
    installUi(engine);
    // The flags belong to the class, not to a scene, so a colour chosen in an earlier test would
    // otherwise be painted here by the applier.
    chngeclr::clearFlags();
    for (int i = 0; i < 6; ++i) {
      auto skin = std::make_shared<Material>();
      skin->name = "skin" + std::to_string(i);
      // The material gets a raw pointer, while the textures vector holds the ownership and keeps
      // each texture alive for the fixture's life.
      skin->mainTexture = textures.emplace_back(Texture::solid(Color(0.1f * i, 0, 0))).get();
      engine.assets().add(skin);
    }
    auto material = std::make_shared<Material>();
    material->name = "body";
    material->color = kSceneColor;
    body = &engine.assets().add(material);
    // Must come before open(), since the store and the picker act on the stored values as they
    // start.
    for (const auto& [key, value] : stored) PrefStore::setInt(key, value);
    if (load) open(renderers);
  }
  // Can be called again to load a later scene. It then fetches the three component pointers anew,
  // because the old ones belong to the earlier scene.
  void open(int renderers = 12) {
    EXPECT_TRUE(engine.scenes().loadFromText(scene(renderers), "shop 1"));
    engine.frame(1.0 / 60);
    store = engine.world().find("Store")->getComponent<SkinLockingUnlockingController>();
    picker = engine.world().find("Picker")->getComponent<SkinHandlerInGamePlay>();
    paint = engine.world().find("Paint")->getComponent<chngeclr>();
  }
  // A key that was never written reads as 0, the same as a skin that is not owned.
  static int stored(const std::string& key) { return PrefStore::getInt(key, 0); }
  // Which skins 0..5 are stored as owned, as a string of 0s and 1s.
  static std::string owned() {
    std::string out;
    // Keys count from one while slots count from zero, so slot 2 reads "skin3". Here a nonzero
    // value of any size counts as owned.
    for (int i = 0; i < 6; ++i) out += stored(skinKey(i)) ? '1' : '0';
    return out;
  }
  std::string interactable(const std::string& prefix) {
    std::string out;
    for (int i = 0; i < 6; ++i)
      out += engine.world().find(prefix + std::to_string(i))->getComponent<Button>()->interactable
                 ? '1'
                 : '0';
    return out;
  }
  std::string badges() {
    std::string out;
    // A badge may be switched off, and world lookup does not find inactive objects, so it is
    // reached through its button's transform.
    for (int i = 0; i < 6; ++i)
      out += engine.world()
                     .find("Buy" + std::to_string(i))
                     ->transform()
                     .find("Badge")
                     ->gameObject()
                     .activeSelf()
                 ? '1'
                 : '0';
    return out;
  }
  const Material* drawn(int part) {
    return engine.world()
        .find("Car/Part" + std::to_string(part))
        ->getComponent<MeshRenderer>()
        ->drawnMaterial();
  }

  // Differs from all the paint colours, so a part left unpainted can be recognised.
  static constexpr Color kSceneColor{0.2f, 0.3f, 0.4f, 1};
  Engine engine{EngineOptions{{}, {}, true}};
  std::vector<std::shared_ptr<Texture>> textures;
  Material* body = nullptr;
  SkinLockingUnlockingController* store = nullptr;
  SkinHandlerInGamePlay* picker = nullptr;
  chngeclr* paint = nullptr;
};

TEST(SkinStore, FirstStartOwnsOnlySkinZeroAndOffersTheRest) {
  // Opened before the fixture, because the line checked below is logged during start-up.
  LogCapture log;
  SkinFixture f;
  EXPECT_EQ(f.owned(), "100000");
  // The first five store slots sell skins 1 to 5 and the sixth sells the whole set, so all six are
  // open although skin 0 is owned. The picker's slots follow ownership instead.
  EXPECT_EQ(f.interactable("Buy"), "111111");
  EXPECT_EQ(f.badges(), "111111");
  EXPECT_EQ(f.interactable("Pick"), "100000");
  EXPECT_TRUE(log.contains("0  $$"));
  EXPECT_EQ(log.count(LogLevel::warning), 0);
}

// The comparison is strict: event 0 costs 10000, so 10000 coins buy nothing and 10001 leave 1.
// Events 2 and 3 take no coins but still need at least one. Events 6 and -1 are out of range and
// change nothing.
TEST(SkinStore, ClickEventsChargeOnlyWhenThereAreMoreCoinsThanTheCost) {
  struct Case {
    int coins, event;
    const char* ownedAfter;
    int coinsAfter;
  } cases[] = {
      {10000, 0, "100000", 10000}, {10001, 0, "110000", 1},      {15000, 1, "100000", 15000},
      {15001, 1, "101000", 1},     {0, 2, "100000", 0},          {1, 2, "100100", 1},
      {0, 3, "100000", 0},         {1, 3, "100010", 1},          {0, 4, "100000", 0},
      {1, 4, "100111", 1},         {0, 5, "111111", 0},          {-5, 5, "111111", -5},
      {99999, 6, "100000", 99999}, {99999, -1, "100000", 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("coins " + std::to_string(c.coins) + ", event " + std::to_string(c.event));
    SkinFixture f({{"totalGolds", c.coins}});
    f.store->SkinClickEvents(c.event);
    EXPECT_EQ(f.owned(), c.ownedAfter);
    EXPECT_EQ(f.stored("totalGolds"), c.coinsAfter);
    // A bought skin's button closes and its badge goes; the rest stay on offer.
    for (int k = 0; k < 5; ++k) {
      // Store slot k sells skin k + 1: after event 1 the owned string is "101000", so slot 1 must
      // be closed and the others open.
      const bool bought = c.ownedAfter[k + 1] == '1';
      EXPECT_EQ(f.interactable("Buy")[k] == '1', !bought) << k;
      EXPECT_EQ(f.badges()[k] == '1', !bought) << k;
    }
  }
}

// The offer looks at three stored values and compares each with exactly 1. Skins 3 and 4 play no
// part in it, so it can close while they are still for sale.
TEST(SkinStore, AllSkinsOfferClosesOnceSkinsOneTwoAndFiveAreOwnedExactly) {
  struct Case {
    std::map<std::string, int> stored;
    bool offerOpen;
  } cases[] = {
      {{{"skin2", 1}, {"skin3", 1}, {"skin6", 1}}, false},
      {{{"skin2", 1}, {"skin3", 1}}, true},
      {{{"skin2", 1}, {"skin3", 1}, {"skin6", 2}}, true},  // owned, but not stored as exactly 1
  };
  for (const Case& c : cases) {
    SkinFixture f(c.stored);
    EXPECT_EQ(f.badges()[5] == '1', c.offerOpen);
    EXPECT_EQ(f.interactable("Buy")[5] == '1', c.offerOpen);
    EXPECT_EQ(f.interactable("Buy").substr(2, 2), "11");  // skins 3 and 4 still for sale
  }
}

TEST(SkinPicker, StoredChoiceSetsTheBodyTextureOnlyForARealSkin) {
  // 0 and 5 are the ends of the valid range, and 6 and -1 lie just outside it. An invalid choice
  // leaves the body without a texture.
  for (int choice : {0, 3, 5, 6, 7, -1}) {
    SCOPED_TRACE(choice);
    SkinFixture f({{"defaultSkin", choice}});
    const bool real = choice >= 0 && choice < 6;
    EXPECT_EQ(f.body->mainTexture.get(), real ? f.textures[choice].get() : nullptr);
    // The stored choice is left as it was, even when it names no skin.
    EXPECT_EQ(f.stored("defaultSkin"), choice);
  }
}

TEST(SkinPicker, PickingStoresTheChoiceAndReachesPaintedParts) {
  SkinFixture f({{"skin3", 1}});
  // Skin 0 is owned from the first start, and "skin3" adds slot 2.
  EXPECT_EQ(f.interactable("Pick"), "101000");
  f.paint->Blue();  // parts now draw their own copies of the body material
  f.picker->UpdatePlayerSkin(2);
  EXPECT_EQ(f.stored("defaultSkin"), 2);
  EXPECT_EQ(f.body->mainTexture.get(), f.textures[2].get());
  // Blue paints the first ten parts, so 0 and 9 draw their own copies and 11 still draws the
  // shared material. The new texture has to reach both kinds.
  for (int part : {0, 9, 11}) EXPECT_EQ(f.drawn(part)->mainTexture.get(), f.textures[2].get());
  // Changing the skin swaps the texture only; the paint colour stays.
  EXPECT_EQ(f.drawn(0)->color, paint::kBlue);
}

TEST(Paint, EachButtonRaisesItsFlagAndPaintsItsShareOfTheParts) {
  struct Case {
    void (chngeclr::*press)();
    bool* flag;
    Color color;
    int painted;
  } cases[] = {
      {&chngeclr::Red, &chngeclr::red, {1, 0, 0, 1}, 11},
      {&chngeclr::Green, &chngeclr::gren, {0, 1, 0, 1}, 11},
      {&chngeclr::Blue, &chngeclr::blue, {0, 0, 1, 1}, 10},
      {&chngeclr::Gray, &chngeclr::gray, {0.5f, 0.5f, 0.5f, 1}, 10},
      {&chngeclr::Yellow, &chngeclr::yellow, {1, 235 / 255.0f, 4 / 255.0f, 1}, 10},
      {&chngeclr::Mangenta, &chngeclr::mangenta, {1, 0, 1, 1}, 10},
      {&chngeclr::Cyan, &chngeclr::cyan, {0, 1, 1, 1}, 10},
      {&chngeclr::White, &chngeclr::white, {1, 1, 1, 1}, 10},
  };
  for (const Case& c : cases) {
    // A new scene for each colour, since paint and raised flags would carry over to the next case.
    SkinFixture f;
    (f.paint->*c.press)();
    EXPECT_TRUE(*c.flag);
    for (int part = 0; part < 12; ++part)
      EXPECT_EQ(f.drawn(part)->color, part < c.painted ? c.color : SkinFixture::kSceneColor)
          << part;
    EXPECT_EQ(f.body->color, SkinFixture::kSceneColor);  // each part paints its own copy
  }
}

TEST(Paint, ApplierPaintsTheColourLatestInItsOrderNotTheLatestChosen) {
  struct Case {
    std::vector<void (chngeclr::*)()> chosen;
    Color expected;
  } cases[] = {
      {{}, SkinFixture::kSceneColor},
      {{&chngeclr::Blue, &chngeclr::Red}, paint::kBlue},
      {{&chngeclr::Mangenta, &chngeclr::White}, paint::kMagenta},
      {{&chngeclr::Cyan, &chngeclr::Yellow, &chngeclr::Gray}, paint::kCyan},
  };
  for (const Case& c : cases) {
    SkinFixture f;
    for (auto press : c.chosen) (f.paint->*press)();
    f.open();  // a later scene with its own applier; the flags outlive the first
    // The reopened car starts again from the shared material, whose colour painting never changes,
    // so whatever colour shows here was put on by the applier from the flags.
    for (int part = 0; part < 12; ++part)
      EXPECT_EQ(f.drawn(part)->color, part < 10 ? c.expected : SkinFixture::kSceneColor) << part;
  }
}

TEST(Paint, ShortListsAndDestroyedPartsPaintWhatIsThere) {
  // Red would paint 11 parts, but this car lists only 3, so the loop has to stop at the end of the
  // list.
  SkinFixture f({}, 3);
  f.engine.world().destroy(*f.engine.world().find("Car/Part1"));
  // Completes the destruction, so that entry 1 of the paint list refers to a missing part when Red
  // is pressed.
  f.engine.frame(1.0 / 60);
  LogCapture log;
  f.paint->Red();
  EXPECT_EQ(f.drawn(0)->color, paint::kRed);
  EXPECT_EQ(f.drawn(2)->color, paint::kRed);
  // The gap is reported once, and part 2 behind it is still painted.
  EXPECT_EQ(log.countContaining("myplayer entry 1 of \"Paint\" is missing"), 1);
}

}  // namespace
}  // namespace curbside
