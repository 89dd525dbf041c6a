// The main menu hub and its panels: Play, More Apps, Rate Us and Exit, the social links panel and
// the star-rating panel that sends happy players to the store page.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/ui/selectable.h"
#include "game/loading/scene_flow.h"

namespace curbside {

// The main menu: Play, More Apps, Rate Us and Exit.
class MainMenuController : public Behaviour {
 public:
  std::string MoreAppsLink;
  Ref<GameObject> LevelSelectionDialogue;
  Ref<curbside::SceneLoaderScript> SceneLoaderScript;
  // The store's web address; the rating page lies below it.
  std::string storeAddress = "https://play.google.com";

  void start() override;
  void PlayButtonOnClick();
  void MoreAppsButtonOnClick();
  void RateUsButtonOnClick();
  void ExitButtonOnClick();

  // The store's details page of this game.
  std::string ratingAddress() const;

  static void reflect(TypeInfo<MainMenuController>& t);
};

// A menu panel of links, a scene change by name, a panel to open and quitting.
class SocailManager : public Behaviour {
 public:
  Ref<GameObject> pnal;

  void start() override;
  void openThisLink(std::string link);
  void gotoLevel(std::string levelName);
  void getUserName();
  void showPanal();
  void hidePanal();
  void quitGame();

  static void reflect(TypeInfo<SocailManager>& t);
};

// Logs one line as its scene starts and does nothing else.
class MainMenuSocial : public Behaviour {
 public:
  void start() override;

  static void reflect(TypeInfo<MainMenuSocial>& t);
};

// The star-rating panel that sends players who rate the game highly to its store page.
class rateUsManager : public Behaviour {
 public:
  std::string yellowStar;
  std::string blackStar;
  std::vector<Ref<Button>> btns;
  int yourLimit = 3;
  int ratedStars = 0;
  std::string rateLink;

  void start() override;
  void rateUs(int star);
  void ok();

  static void reflect(TypeInfo<rateUsManager>& t);

 private:
  void showStars(int lastLit);
};

void registerMainMenuTypes();

}  // namespace curbside
