// AdService: the advertising operations the game uses. One process-wide service belongs to the
// running engine; the game never waits for an ad and reads no result but the rewarded callback.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace curbside {

enum class BannerPosition { Top = 0, Bottom = 1 };
enum class BannerKind { Standard = 0, Smart = 1, Adaptive = 2 };

// The advertising operations the game uses: consent, banners, interstitials, rewarded videos.
class AdService {
 public:
  // (completed, network name); called once, when the video closes.
  using RewardedCallback = std::function<void(bool completed, const std::string& network)>;

  virtual ~AdService() = default;

  // True once a consent answer was recorded, in this or an earlier launch.
  virtual bool hasConsentAnswer() = 0;
  // The answer persists across launches.
  virtual void setConsent(bool personalisedAds) = 0;
  virtual void startAds() = 0;
  virtual void showBannerAd(BannerPosition position, BannerKind kind) = 0;
  // Shows an interstitial when one is ready; a preferred network with none ready falls back to
  // the normal choice. `closed` runs when it closes (not at all when none showed).
  virtual void showFullScreenAd(std::optional<int> preferredNetwork = std::nullopt,
                                std::function<void()> closed = {}) = 0;
  // With no video to show, no callback comes.
  virtual void showRewardedAd(RewardedCallback callback) = 0;

  // The running engine's service; an engine error when none is installed.
  static AdService& current();
};

}  // namespace curbside
