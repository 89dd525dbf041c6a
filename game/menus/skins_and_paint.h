// Skins and paint: the skin store for coins, the skin picker with its stored choice, the colour
// buttons with their process-wide flags, and the paint applier that carries a colour on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace curbside {

inline constexpr int kSkinCount = 6;

// The store key of skin `skinNo` (0..5): "skin1".."skin6".
std::string skinKey(int skinNo);
// Skin 0 is owned from the first start on.
void ensureFirstSkinOwned();

// The skin store: entries 0..4 of the buttons buy skins 1..5, entry 5 is the all-skins offer.
class SkinLockingUnlockingController : public Behaviour {
 public:
  std::vector<Ref<Button>> SkinButtons;
  std::vector<Ref<GameObject>> PriceImage;  // the price badges of those buttons

  void start() override;

  void CheckLockingUnLockingSkin();
  void SkinClickEvents(int name);
  // Takes the coins only when there are more than the cost, so a free skin still needs a coin.
  void UnlockSkinThroughCoins(int SkinNo, int CoinsComsumed);
  void BuyPlayerSkin(int SkinNo);
  void UnLockAllSkins();

  static void reflect(TypeInfo<SkinLockingUnlockingController>& t);
};

// The skin picker: puts the chosen skin's texture on the body material and stores the choice.
class SkinHandlerInGamePlay : public Behaviour {
 public:
  Ref<Material> PlayerSkin;                // the body material whose main texture is replaced
  std::vector<Ref<Material>> PlayerSkins;  // one per skin; only their main textures are used
  std::vector<Ref<Button>> SkinButtons;    // one per skin; may be empty where nothing is picked

  void awake() override;

  void CheckLockingUnLockingSkin();
  void UpdatePlayerSkin(int SkinNo);

  static void reflect(TypeInfo<SkinHandlerInGamePlay>& t);
};

namespace paint {
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kGray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color kYellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
inline constexpr Color kMagenta{1, 0, 1, 1};
inline constexpr Color kCyan{0, 1, 1, 1};
inline constexpr Color kWhite{1, 1, 1, 1};

// Sets the colour of the first `count` renderers' own materials; a list shorter than that is
// painted as far as it goes, and a missing entry is skipped with a warning naming `owner`.
void paintRenderers(std::vector<Ref<MeshRenderer>>& renderers, int count, Color color,
                    const Component& owner, const char* listName);
}  // namespace paint

// The paint buttons of the garage: each colours the vehicle and sets its flag. The flags are set
// for the rest of the process and never stored.
class chngeclr : public Behaviour {
 public:
  static inline bool red = false, gren = false, blue = false, gray = false, yellow = false,
                     mangenta = false, cyan = false, white = false;

  std::vector<Ref<MeshRenderer>> myplayer;  // red and green paint 11, the others 10

  void Red();
  void Green();
  void Blue();
  void Gray();
  void Yellow();
  void Mangenta();
  void Cyan();
  void White();

  // Back to a fresh process: no colour chosen.
  static void clearFlags();

  static void reflect(TypeInfo<chngeclr>& t);
};

// Paints its vehicle from the colour flags before its first frame.
class playrclr : public Behaviour {
 public:
  std::vector<Ref<MeshRenderer>> mplayer;

  void start() override;

  static void reflect(TypeInfo<playrclr>& t);
};

// The coin balance beside the skin store, read each frame so a purchase shows at once.
class SkinStoreCoins : public Behaviour {
 public:
  Ref<Text> coinsText;

  void update() override;
  static void reflect(TypeInfo<SkinStoreCoins>& t);
};

// The badge of a free skin: a free skin still needs at least one coin in hand, and at 0 coins
// the badge says so instead of the tap doing nothing unexplained.
class FreeSkinBadge : public Behaviour {
 public:
  Ref<Text> label;
  std::string freeText = "Free";
  std::string needsCoinText = "Needs\n1 coin";

  void update() override;
  static void reflect(TypeInfo<FreeSkinBadge>& t);
};

void registerSkinTypes();

// No colour chosen yet, as at process start.
void resetSkinStatics();

}  // namespace curbside
