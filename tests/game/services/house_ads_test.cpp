// The house-ads service: consent across launches, pacing, rewarded outcomes, and that a
// full-screen ad takes the pointer.
#include "game/services/house_ads.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Runs the ads service inside an engine with input and UI installed, and drives it by frames and
// simulated taps. A test calls the service, lets frames pass, then reads its flags or what a
// callback recorded. Nothing shows until startAds is called, so tests that expect an ad call it
// first. A tap plays out over the frames that follow it, and its result holds a value when the
// target could not be reached.
struct AdsFixture {
  explicit AdsFixture(fs::path dataDir = {}, HouseAdsSettings settings = {})
      : engine(EngineOptions{{}, std::move(dataDir), true}) {
    registerUiTypes();
    registerAdTypes();
    installInput(engine);
    installUi(engine);
    ads = &installHouseAds(engine, settings);
  }
  // Sixty frames count as one second. Adding 0.5 before the cast rounds to the nearest frame, so
  // 4.5 s gives 270 frames even if the product falls just short.
  void runSeconds(double seconds) { engine.runFrames(static_cast<int>(seconds * 60 + 0.5)); }
  Engine engine;
  HouseAds* ads;
};

TEST(HouseAds, ConsentIsRememberedAcrossLaunches) {
  // The process id keeps test programs running side by side out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("curbside-ads-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    AdsFixture first(dir);
    EXPECT_FALSE(first.ads->hasConsentAnswer());
    first.ads->setConsent(false);
    EXPECT_TRUE(first.ads->hasConsentAnswer()) << "a refusal is an answer too";
  }
  {
    // The first engine is destroyed at the end of its block, so this answer can only come from
    // what was kept in the directory.
    AdsFixture second(dir);
    EXPECT_TRUE(second.ads->hasConsentAnswer());
    // The fallback of -1 tells a missing key from a stored refusal, which is 0.
    EXPECT_EQ(second.engine.prefs().getInt(HouseAds::kConsentKey, -1), 0);
  }
  fs::remove_all(dir);
}

TEST(HouseAds, NothingShowsBeforeTheAdsStart) {
  AdsFixture f;
  int callbacks = 0;
  f.ads->showRewardedAd([&](bool, const std::string&) { ++callbacks; });
  f.ads->showFullScreenAd();
  f.ads->showBannerAd(BannerPosition::Top, BannerKind::Standard);
  // Ten seconds outlast a whole rewarded video, so a request that had been queued or played unseen
  // would have called back by now.
  f.runSeconds(10);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(f.ads->fullScreenShown());
  EXPECT_FALSE(f.ads->bannerShown());
}

TEST(HouseAds, InterstitialsArePacedOnRealTimeAndAnyPreferredNetworkFallsBack) {
  AdsFixture f;
  f.ads->startAds();
  int closed = 0;
  f.ads->showFullScreenAd(4, [&] { ++closed; });
  ASSERT_TRUE(f.ads->fullScreenShown()) << "network 4 does not exist: the house network serves it";
  f.engine.frame(1.0 / 60);
  ASSERT_FALSE(UiSystem::current()->tap("HouseAds/Interstitial/Close").has_value());
  f.engine.runFrames(3);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(f.ads->fullScreenShown());

  f.engine.clock().setTimeScale(0);  // a paused game still counts real time
  f.runSeconds(30);
  f.ads->showFullScreenAd();
  EXPECT_FALSE(f.ads->fullScreenShown()) << "only 30 s since the last one";
  // Together with the 30 s above this brackets the pause between ads: refused after about 30 s,
  // allowed after about 60 s.
  f.runSeconds(30);
  f.ads->showFullScreenAd();
  EXPECT_TRUE(f.ads->fullScreenShown());
}

TEST(HouseAds, RewardedVideoCallsBackOnceCompletedOnlyWhenWatchedToItsEnd) {
  AdsFixture f;
  f.ads->startAds();
  std::vector<std::pair<bool, std::string>> results;
  auto record = [&](bool completed, const std::string& network) {
    results.push_back({completed, network});
  };

  f.ads->showRewardedAd(record);
  f.runSeconds(4.5);
  EXPECT_TRUE(results.empty());
  // This makes 5.5 s in total, so the video has to end between 4.5 and 5.5 s.
  f.runSeconds(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], (std::pair<bool, std::string>{true, "house"}));

  f.ads->showRewardedAd(record);
  f.runSeconds(2);
  ASSERT_FALSE(UiSystem::current()->tap("HouseAds/Rewarded/Close").has_value());
  // The video was closed at 2 s; running on to about 7 s passes its normal end, where a second
  // callback for it would add a third result.
  f.runSeconds(5);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], (std::pair<bool, std::string>{false, "house"}));
}

TEST(HouseAds, AFullScreenAdTakesThePointerFromTheGameBelow) {
  AdsFixture f;
  GameObject& canvas = GameObject::create("Canvas");
  canvas.addComponent<Canvas>();
  RectTransform& canvasRect = canvas.addComponent<RectTransform>();
  canvasRect.anchorMin = {0, 0};
  canvasRect.anchorMax = {1, 1};
  GameObject& play = GameObject::create("Play", &canvas.transform());
  play.addComponent<RectTransform>().sizeDelta = {400, 200};
  play.addComponent<Image>();
  int clicks = 0;
  play.addComponent<Button>().onClick.addListener([&] { ++clicks; });
  f.engine.frame(1.0 / 60);
  EXPECT_FALSE(UiSystem::current()->tap("Canvas/Play").has_value()) << "reachable before the ad";
  f.engine.runFrames(3);
  EXPECT_EQ(clicks, 1);

  f.ads->startAds();
  f.ads->showRewardedAd([](bool, const std::string&) {});
  f.engine.frame(1.0 / 60);
  EXPECT_TRUE(UiSystem::current()->tap("Canvas/Play").has_value()) << "covered by the video";
  // These are as many frames as the first click needed, so an unchanged count means that the
  // button was not reached.
  f.engine.runFrames(3);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace curbside
