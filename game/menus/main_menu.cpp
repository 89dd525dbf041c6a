// Main menu behaviour: set-up on entry, the four buttons, the links panel and the rating panel.
#include "game/menus/main_menu.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/store/pref_store.h"
#include "engine/ui/graphic.h"
#include "game/audio/audio_manager.h"
#include "game/progress/global_strings.h"
#include "game/progress/player_preferences.h"
#include "game/services/ad_service.h"

namespace curbside {
namespace {

// Written to the preferences as the game's total, and also compared with the selected level when
// the menu starts.
constexpr int kLevelsInGame = 200;

// A query value with everything but unreserved characters percent-encoded.
std::string queryEscaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: a negative value would be invalid for std::isalnum and would
  // give a negative index into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low half: '/' is 0x2F and becomes "%2F". A multi-byte UTF-8
      // character is escaped byte by byte, so 0xC3 0xA9 becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// ---- main menu ----

void MainMenuController::start() {
  // The counterpart of startLevel() in the level selection, which stops the menu music. Without an
  // audio manager the menu still starts.
  if (AudioManager::instance)
    AudioManager::instance->StopMusic(GlobalStringsContainer::GamePlayMusic);
  SceneLoaderScript = getComponent<curbside::SceneLoaderScript>();
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  preferences.SetTotalLevelsInGame(kLevelsInGame);
  // Coming back with the selected level equal to the total opens the level dialogue at once. A
  // scene that has no dialogue skips this.
  if (preferences.GetCurrentSelectedLevel() == kLevelsInGame && LevelSelectionDialogue) {
    LevelSelectionDialogue->setActive(true);
  }
  AdService::current().showBannerAd(BannerPosition::Top, BannerKind::Standard);
}

void MainMenuController::PlayButtonOnClick() {
  // The loader is found in start() on this same object, so the button does nothing but log when
  // the component is missing there.
  if (!SceneLoaderScript) {
    Log::error("MainMenuController on \"" + gameObject().path() +
               "\" has no loading bar on its object");
    return;
  }
  SceneLoaderScript->LoadScene("shop 1", true);
}

void MainMenuController::MoreAppsButtonOnClick() {
  Application::openUrl(MoreAppsLink);
}

std::string MainMenuController::ratingAddress() const {
  // storeAddress must not end in a slash, as the path brings its own. Dots in the identifier are
  // unreserved and stay as they are, so "com.example.game" passes through unchanged.
  return storeAddress + "/store/apps/details?id=" + queryEscaped(Application::identifier());
}

void MainMenuController::RateUsButtonOnClick() {
  Application::openUrl(ratingAddress());
}

void MainMenuController::ExitButtonOnClick() {
  Application::quit();
}

void MainMenuController::reflect(TypeInfo<MainMenuController>& t) {
  t.field("MoreAppsLink", &MainMenuController::MoreAppsLink)
      .field("LevelSelectionDialogue", &MainMenuController::LevelSelectionDialogue)
      .field("storeAddress", &MainMenuController::storeAddress);
  t.operation("PlayButtonOnClick", &MainMenuController::PlayButtonOnClick)
      .operation("MoreAppsButtonOnClick", &MainMenuController::MoreAppsButtonOnClick)
      .operation("RateUsButtonOnClick", &MainMenuController::RateUsButtonOnClick)
      .operation("ExitButtonOnClick", &MainMenuController::ExitButtonOnClick);
}

// ---- social panel ----

void SocailManager::start() {
  // The time scale belongs to the clock, not to this panel, so a slowed or stopped value set
  // earlier is put back to normal speed here.
  GameClock::setTimeScale(1);
  if (pnal) pnal->setActive(false);
}

void SocailManager::openThisLink(std::string link) {
  Application::openUrl(link);
}
void SocailManager::gotoLevel(std::string levelName) {
  SceneService::current().loadScene(levelName);
}
void SocailManager::getUserName() {
  // Overwrites the stored name with an empty string; nothing is read or returned.
  PrefStore::setString("playerName", "");
}

void SocailManager::showPanal() {
  if (pnal) pnal->setActive(true);
}

void SocailManager::hidePanal() {
  if (pnal) pnal->setActive(false);
}

void SocailManager::quitGame() {
  Application::quit();
  // If quit() returns, the panel is closed as well.
  hidePanal();
}

void SocailManager::reflect(TypeInfo<SocailManager>& t) {
  t.field("pnal", &SocailManager::pnal);
  t.operation("openThisLink", &SocailManager::openThisLink)
      .operation("gotoLevel", &SocailManager::gotoLevel)
      .operation("getUserName", &SocailManager::getUserName)
      .operation("showPanal", &SocailManager::showPanal)
      .operation("hidePanal", &SocailManager::hidePanal)
      .operation("quitGame", &SocailManager::quitGame);
}

void MainMenuSocial::start() {
  Log::info("Android");
}

void MainMenuSocial::reflect(TypeInfo<MainMenuSocial>&) {}

// ---- rating panel ----

void rateUsManager::start() {
  // No index is at or below -1, so every star starts dark.
  showStars(-1);
}

// lastLit is a zero-based index: 2 lights the first three stars and darkens the rest. Empty slots
// and buttons without an image are passed over, but they still take up their position in the
// count.
void rateUsManager::showStars(int lastLit) {
  for (int i = 0; i < static_cast<int>(btns.size()); ++i) {
    if (!btns[i]) continue;
    if (Image* image = btns[i]->getComponent<Image>())
      image->setSprite(i <= lastLit ? yellowStar : blackStar);
  }
}

void rateUsManager::rateUs(int star) {
  // Keeps the index of the chosen star, not the number of lit ones, for ok() to compare.
  ratedStars = star;
  showStars(star);
}

void rateUsManager::ok() {
  // Compares the star's index with the limit. With the default limit of 3, index 2 (three stars
  // lit) just closes the panel, while index 3 (four lit) goes on to the store page. Confirming
  // without a choice counts as index 0.
  if (ratedStars < yourLimit) {
    gameObject().setActive(false);
    return;
  }
  // The identifier is appended directly, so rateLink has to end exactly where the identifier
  // belongs.
  Application::openUrl(rateLink + Application::identifier());
  gameObject().setActive(false);
  // Stored on the path that opens the store page; a rating below the limit leaves "rate"
  // untouched.
  PrefStore::setInt("rate", 1);
}

void rateUsManager::reflect(TypeInfo<rateUsManager>& t) {
  t.field("yellowStar", &rateUsManager::yellowStar)
      .field("blackStar", &rateUsManager::blackStar)
      .field("btns", &rateUsManager::btns)
      .field("yourLimit", &rateUsManager::yourLimit)
      .field("rateLink", &rateUsManager::rateLink);
  t.operation("rateUs", &rateUsManager::rateUs).operation("ok", &rateUsManager::ok);
}

void registerMainMenuTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<MainMenuController>("MainMenuController");
  types.add<SocailManager>("SocailManager");
  types.add<MainMenuSocial>("MainMenuSocial");
  types.add<rateUsManager>("rateUsManager");
}

}  // namespace curbside
