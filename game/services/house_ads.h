// HouseAds: the ad service without an ad network. It shows the game's own promotions: a banner
// strip, a paced interstitial with a close button and a rewarded video that counts down on real
// time. Full-screen ads sit on top of every canvas and take the pointer while they are up.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/engine.h"
#include "engine/ui/graphic.h"
#include "game/services/ad_service.h"

namespace curbside {

// The pacing of the house ads.
struct HouseAdsSettings {
  // At most one interstitial in this many seconds of real time.
  double interstitialSpacingSeconds = 60;
  // Length of a rewarded video; closing it earlier earns nothing.
  double rewardedSeconds = 5;
  // Seconds after startAds before the first ads are ready (networks take a moment to load).
  double warmUpSeconds = 0;
};

class HouseAdsOverlay;

// The ad service without a network: the game's own banners, interstitials and videos.
class HouseAds : public AdService, public EngineSystem {
 public:
  // The store key of the consent answer; the game's own keys never take this prefix.
  static constexpr const char* kConsentKey = "adservice.consent";
  static constexpr const char* kNetworkName = "house";
  static constexpr int kNetworkId = 0;

  explicit HouseAds(Engine& engine, HouseAdsSettings settings = {});
  ~HouseAds() override;

  bool hasConsentAnswer() override;
  void setConsent(bool personalisedAds) override;
  void startAds() override;
  void showBannerAd(BannerPosition position, BannerKind kind) override;
  void showFullScreenAd(std::optional<int> preferredNetwork = std::nullopt,
                        std::function<void()> closed = {}) override;
  void showRewardedAd(RewardedCallback callback) override;

  bool started() const { return started_; }
  bool bannerShown() const;
  bool fullScreenShown() const;
  const HouseAdsSettings& settings() const { return settings_; }

 private:
  friend class HouseAdsOverlay;
  HouseAdsOverlay& overlay();
  bool ready() const;

  Engine& engine_;
  HouseAdsSettings settings_;
  bool started_ = false;
  double startedAt_ = 0;
  double lastInterstitialAt_ = -1e18;
  Ref<HouseAdsOverlay> overlay_;
};

HouseAds& installHouseAds(Engine& engine, HouseAdsSettings settings = {});
void registerAdTypes();

// The widgets of the house ads, kept alive across scenes on their own top-most canvas; it runs
// on unscaled time, so a paused game still counts a video down.
class HouseAdsOverlay : public Behaviour {
 public:
  static constexpr const char* kObjectName = "HouseAds";

  void update() override;
  void closeFullScreen();

  static void reflect(TypeInfo<HouseAdsOverlay>& t);

 private:
  friend class HouseAds;
  enum class Showing { nothing, interstitial, rewarded };
  void build();
  void showBanner(BannerPosition position);
  void showInterstitial(std::function<void()> closed);
  void showRewarded(AdService::RewardedCallback callback, double seconds);
  void finish(bool completed);

  Showing showing_ = Showing::nothing;
  double remaining_ = 0, length_ = 0;
  std::function<void()> closed_;
  AdService::RewardedCallback rewarded_;
  Ref<GameObject> banner_, interstitial_, rewardedPanel_;
  Ref<Image> countdownBar_;
};

}  // namespace curbside
