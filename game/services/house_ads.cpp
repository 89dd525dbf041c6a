// The house-ads service and its overlay widgets.
#include "game/services/house_ads.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/store/pref_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace curbside {
namespace {

// A UI object stretched over its parent, or pinned by the given anchors and size.
GameObject& uiObject(const std::string& name, Transform* parent, Vector2 anchorMin = {0, 0},
                     Vector2 anchorMax = {1, 1}, Vector2 sizeDelta = {0, 0},
                     Vector2 pivot = {0.5f, 0.5f}, Vector2 position = {0, 0}) {
  // Where both anchors are the same point, sizeDelta is the object's size. With the default
  // anchors 0 to 1 and a zero sizeDelta it matches its parent exactly.
  GameObject& object = GameObject::create(name, parent);
  RectTransform& rect = object.addComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.sizeDelta = sizeDelta;
  rect.pivot = pivot;
  rect.anchoredPosition = position;
  return object;
}

Text& label(GameObject& parent, const std::string& text, int size, Color color) {
  GameObject& object = uiObject("Text", &parent.transform());
  Text& t = object.addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.alignment = TextAnchor::middleCenter;
  // The text must not catch presses meant for the button or panel it lies on.
  t.raycastTarget = false;
  return t;
}

// Anchor and pivot are both the panel's top right corner, so the offset of -40, -40 leaves a 40
// unit margin on the right and above.
GameObject& closeButton(GameObject& panel, HouseAdsOverlay& overlay) {
  GameObject& object =
      uiObject("Close", &panel.transform(), {1, 1}, {1, 1}, {160, 90}, {1, 1}, {-40, -40});
  object.addComponent<Image>().color = Color(1, 1, 1, 0.9f);
  // The listener holds a Ref and tests it, so a press does nothing once the overlay is gone.
  Ref<HouseAdsOverlay> target = overlay;
  object.addComponent<Button>().onClick.addListener([target] {
    if (target) target->closeFullScreen();
  });
  label(object, "Close", 36, Color::black());
  return object;
}

}  // namespace

AdService& AdService::current() {
  auto* service = Engine::current().findSystem<AdService>();
  if (!service) throw EngineError("no ad service is installed in the running engine");
  return *service;
}

HouseAds::HouseAds(Engine& engine, HouseAdsSettings settings)
    : engine_(engine), settings_(settings) {}

HouseAds::~HouseAds() = default;

// Tests for the key, not its value, so a refusal stored as 0 also counts as an answer.
bool HouseAds::hasConsentAnswer() {
  return PrefStore::hasKey(kConsentKey);
}

void HouseAds::setConsent(bool personalisedAds) {
  PrefStore::setInt(kConsentKey, personalisedAds ? 1 : 0);
  // The answer must survive a crash right after the question.
  PrefStore::save();
  Trace::emit("ad", {{"kind", "consent"}, {"arguments", {personalisedAds}}});
}

// Each call is traced, but only the first starts the warm-up; later ones do not restart it.
void HouseAds::startAds() {
  Trace::emit("ad", {{"kind", "start"}, {"arguments", nlohmann::json::array()}});
  if (started_) return;
  started_ = true;
  startedAt_ = engine_.clock().unscaledTime();
}

// With a warm-up of 2 seconds, ads started at 10.0 are ready from 12.0 on. Until then every show
// request returns without showing anything.
bool HouseAds::ready() const {
  return started_ && engine_.clock().unscaledTime() - startedAt_ >= settings_.warmUpSeconds;
}

// Built on the first ad that is shown and kept across scene loads, so a scene change does not cut
// off an ad or lose its callback. The high sorting order puts it above canvases with lower ones.
HouseAdsOverlay& HouseAds::overlay() {
  if (!overlay_) {
    GameObject& root = uiObject(HouseAdsOverlay::kObjectName, nullptr);
    root.addComponent<Canvas>().sortingOrder = 1000;
    engine_.world().dontDestroyOnLoad(root);
    HouseAdsOverlay& o = root.addComponent<HouseAdsOverlay>();
    o.build();
    overlay_ = o;
  }
  return *overlay_;
}

// Traced before the readiness test, so refused requests show up in the trace too. The kind is only
// traced and does not change the banner.
void HouseAds::showBannerAd(BannerPosition position, BannerKind kind) {
  Trace::emit("ad", {{"kind", "banner"},
                     {"arguments", {static_cast<int>(position), static_cast<int>(kind)}}});
  if (!ready()) return;
  overlay().showBanner(position);
}

void HouseAds::showFullScreenAd(std::optional<int> preferredNetwork, std::function<void()> closed) {
  Trace::emit("ad", {{"kind", "interstitial"},
                     {"arguments",
                      {preferredNetwork ? nlohmann::json(*preferredNetwork) : nlohmann::json()}}});
  // Only the house network exists, so any other preference takes the normal choice: this one.
  double now = engine_.clock().unscaledTime();
  // With a spacing of 30 seconds, an ad shown at 100 blocks a request at 120 and allows one at
  // 130. Refused requests do not move lastInterstitialAt_, so asking often does not lengthen the
  // wait. The closed callback runs only for an ad that was shown.
  if (!ready() || fullScreenShown() ||
      now - lastInterstitialAt_ < settings_.interstitialSpacingSeconds)
    return;
  lastInterstitialAt_ = now;
  overlay().showInterstitial(std::move(closed));
}

// Not held back by the interstitial spacing, nor does it restart it. The callback is called only
// if the ad is shown.
void HouseAds::showRewardedAd(RewardedCallback callback) {
  Trace::emit("ad", {{"kind", "rewarded"}, {"arguments", nlohmann::json::array()}});
  if (!ready() || fullScreenShown()) return;
  overlay().showRewarded(std::move(callback), settings_.rewardedSeconds);
}

bool HouseAds::bannerShown() const {
  return overlay_ && overlay_->banner_ && overlay_->banner_->activeSelf();
}

// Covers both full-screen kinds, which share one showing_ state and so exclude each other.
bool HouseAds::fullScreenShown() const {
  return overlay_ && overlay_->showing_ != HouseAdsOverlay::Showing::nothing;
}

void registerAdTypes() {
  TypeRegistry::instance().add<HouseAdsOverlay>("HouseAdsOverlay");
}

// When the service is already there it is returned as it is, and the settings passed here are
// ignored.
HouseAds& installHouseAds(Engine& engine, HouseAdsSettings settings) {
  if (auto* existing = engine.findSystem<HouseAds>()) return *existing;
  return engine.addSystem(std::make_unique<HouseAds>(engine, settings));
}

// ---- overlay ----

void HouseAdsOverlay::build() {
  // Creates all three panels hidden and keeps references to them; the show methods and finish only
  // switch them on and off, so this must run before any of those.
  Transform* root = &transform();
  GameObject& banner = uiObject("Banner", root, {0, 1}, {1, 1}, {0, 100}, {0.5f, 1});
  banner.addComponent<Image>().color = Color(0.08f, 0.1f, 0.16f, 0.95f);
  label(banner, "Curbside: new courses every week", 40, Color::white());
  banner.setActive(false);
  banner_ = banner;

  // Full-screen panels catch every press, so nothing under them can be pressed.
  GameObject& interstitial = uiObject("Interstitial", root);
  interstitial.addComponent<Image>().color = Color(0.05f, 0.06f, 0.1f, 0.97f);
  label(interstitial, "Curbside Pro: every car, no waiting", 64, Color::white());
  closeButton(interstitial, *this);
  interstitial.setActive(false);
  interstitial_ = interstitial;

  GameObject& rewarded = uiObject("Rewarded", root);
  rewarded.addComponent<Image>().color = Color(0.05f, 0.06f, 0.1f, 0.97f);
  label(rewarded, "Watch to the end for your reward", 56, Color::white());
  // The track spans 10 to 90 percent of the panel's width at 15 percent of its height and is 24
  // units tall. The bar inside covers it fully and shows progress through its fill amount.
  GameObject& track =
      uiObject("Countdown", &rewarded.transform(), {0.1f, 0.15f}, {0.9f, 0.15f}, {0, 24});
  track.addComponent<Image>().color = Color(1, 1, 1, 0.25f);
  GameObject& bar = uiObject("Bar", &track.transform());
  Image& fill = bar.addComponent<Image>();
  fill.color = Color(1.0f, 0.8f, 0.1f);
  fill.fillMethod = FillMethod::horizontal;
  fill.setFillAmount(0);
  fill.raycastTarget = false;
  countdownBar_ = fill;
  closeButton(rewarded, *this);
  rewarded.setActive(false);
  rewardedPanel_ = rewarded;
}

// Anchors and pivot move to the same edge, so the banner's 100 units extend inward: at the bottom,
// edge is 0 and it covers heights 0 to 100. Any position other than Top is placed at the bottom.
void HouseAdsOverlay::showBanner(BannerPosition position) {
  RectTransform* rect = banner_->getComponent<RectTransform>();
  float edge = position == BannerPosition::Top ? 1.0f : 0.0f;
  rect->anchorMin = {0, edge};
  rect->anchorMax = {1, edge};
  rect->pivot = {0.5f, edge};
  banner_->setActive(true);
}

// Overwrites any callback still held, so the caller must first make sure that no full-screen ad is
// showing, as HouseAds does.
void HouseAdsOverlay::showInterstitial(std::function<void()> closed) {
  showing_ = Showing::interstitial;
  closed_ = std::move(closed);
  interstitial_->setActive(true);
}

void HouseAdsOverlay::showRewarded(AdService::RewardedCallback callback, double seconds) {
  showing_ = Showing::rewarded;
  rewarded_ = std::move(callback);
  // length_ keeps the full duration for the bar while remaining_ counts down in update.
  length_ = remaining_ = seconds;
  countdownBar_->setFillAmount(0);
  rewardedPanel_->setActive(true);
}

void HouseAdsOverlay::update() {
  if (showing_ != Showing::rewarded) return;
  // Unscaled time keeps the countdown running while the game is paused with a time scale of 0.
  remaining_ -= GameClock::unscaledDeltaTime();
  // With a length of 10 and 7.5 left the bar is at 0.25. A length of zero shows a full bar instead
  // of dividing by zero.
  countdownBar_->setFillAmount(length_ > 0 ? static_cast<float>(1.0 - remaining_ / length_) : 1.0f);
  // The small tolerance absorbs rounding left over from repeated subtraction, which could
  // otherwise cost an extra frame.
  if (remaining_ <= 1e-9) finish(true);
}

// Closing a rewarded ad before the countdown ends reports it as not completed. With nothing
// showing the call does nothing, so a second press is harmless.
void HouseAdsOverlay::closeFullScreen() {
  if (showing_ == Showing::rewarded)
    finish(false);
  else if (showing_ == Showing::interstitial)
    finish(true);
}

void HouseAdsOverlay::finish(bool completed) {
  // Cleared before any callback runs, so that fullScreenShown is already false there and a
  // callback can ask for the next ad.
  Showing was = std::exchange(showing_, Showing::nothing);
  interstitial_->setActive(false);
  rewardedPanel_->setActive(false);
  // The callbacks are taken first: one may show the next ad.
  if (was == Showing::rewarded) {
    // Emptying the member before the call means each callback runs at most once, and one stored by
    // a follow-up ad is not wiped afterwards.
    auto callback = std::exchange(rewarded_, {});
    if (callback) callback(completed, HouseAds::kNetworkName);
  } else if (was == Showing::interstitial) {
    auto closed = std::exchange(closed_, {});
    if (closed) closed();
  }
}

void HouseAdsOverlay::reflect(TypeInfo<HouseAdsOverlay>& t) {
  t.operation("closeFullScreen", &HouseAdsOverlay::closeFullScreen);
}

}  // namespace curbside
