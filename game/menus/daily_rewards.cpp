// Daily rewards: the claim chain in the store, the screen over it, and the interval reward.
#include "game/menus/daily_rewards.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/world.h"
#include "engine/store/pref_store.h"
#include "game/audio/audio_manager.h"
#include "game/progress/cash_balance.h"
#include "game/progress/global_strings.h"
#include "game/services/ad_service.h"

namespace curbside {

namespace {

// These strings are the keys of saved counts. Changing one makes the counts already stored under
// the old key unreachable. The coins key is only read here, for a log line.
constexpr char kSimpleBombsKey[] = "totalbomb1_inhand";
constexpr char kC4BombsKey[] = "c4bombinhand";
constexpr char kCoinsKey[] = "totalGolds";

// Shows or hides a scene object through any handle. A GameObject is switched directly and a
// component through the object it sits on, chosen at compile time. An empty handle is ignored, so
// screens may leave optional parts unset.
template <class T>
void setShown(Ref<T>& target, bool shown) {
  if (!target) return;
  if constexpr (std::is_same_v<T, GameObject>)
    target->setActive(shown);
  else
    target->gameObject().setActive(shown);
}

// The counterpart of setShown; an empty handle counts as hidden.
template <class T>
bool isShown(const Ref<T>& target) {
  if (!target) return false;
  if constexpr (std::is_same_v<T, GameObject>)
    return target->activeSelf();
  else
    return target->gameObject().activeSelf();
}

void showText(Ref<Text>& text, const std::string& value) {
  if (text) text->setText(value);
}

std::string balanceText() {
  return std::to_string(static_cast<std::int32_t>(Solaris::PLAYER_CASH));
}

// Adds through unsigned values because signed overflow is undefined in C++, while unsigned
// addition wraps. 2147483647 plus 1 gives -2147483648.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The first live tracker registers and survives loads; any later one removes its whole object.
template <class T>
bool registerOnce(T& self, Ref<T>& registered) {
  // A registered tracker that is already being destroyed does not count, so a new one can take its
  // place. False tells awake to stop, since its own object is about to go.
  if (registered && registered.get() != &self && !registered->isDestroying()) {
    Engine::current().world().destroy(self.gameObject());
    return false;
  }
  registered = &self;
  // Only an object without a parent is kept across loads by this call; a child is left to the
  // lifetime of its parent.
  if (!self.transform().parent()) Engine::current().world().dontDestroyOnLoad(self.gameObject());
  return true;
}

// Looks in three places, cheapest first: the registered handle, then the scene, then a new object.
// The scene search matters when a caller asks for the tracker before its awake has registered it;
// without it a second tracker would be made.
template <class T>
T& findOrMake(Ref<T>& registered, const char* name) {
  if (registered && !registered->isDestroying()) return *registered;
  if (T* found = Engine::current().world().template findObjectOfType<T>(true)) {
    registered = found;
    return *found;
  }
  // The handle is not set here; the new component registers itself through registerOnce in its
  // awake.
  return GameObject::create(name).template addComponent<T>();
}

}  // namespace

// Turns a span into text for the countdowns. 90061 seconds is 25 hours, 1 minute and 1 second and
// reads 25:01:01.
std::string hoursMinutesSeconds(TimeSpan span) {
  // Whole hours, not the hour of the day: a full day to wait reads 24:00:00, not 00:00:00.
  char text[48];
  // The hours are cast to long long to match the %lld format on every platform. 48 bytes hold the
  // longest possible result: 20 characters of hours, 11 for each int, two colons and the end mark
  // make 45.
  std::snprintf(text, sizeof text, "%02lld:%02d:%02d",
                static_cast<long long>(span.ticks() / TimeSpan::kTicksPerHour), span.minutes(),
                span.seconds());
  return text;
}

// ---- DailyRewards ----

DailyRewards& DailyRewards::instance() {
  return findOrMake(_instance, "DailyRewards");
}

void DailyRewards::awake() {
  // A duplicate leaves before the check below, so only the tracker that stays reports an empty
  // list.
  if (!registerOnce(*this, _instance)) return;
  if (rewards.empty())
    Log::error("DailyRewards on \"" + gameObject().path() +
               "\" has no rewards; nothing can be claimed");
}

void DailyRewards::update() {
  t += GameClock::deltaTime();
  if (t >= 1.0f) {
    timer = timer + TimeSpan::fromTicks(TimeSpan::kTicksPerSecond);
    t = 0;
  }
}

void DailyRewards::Initialize() {
  // The wall clock is read once. After that update moves timer in whole seconds and the advance
  // buttons can push it ahead, so timer may differ from the real time.
  timer = DateTime::now();
  isInitialized = true;
}

// Works out the state of the chain from the store without writing to it. Afterwards lastReward is
// the last claimed day, and availableReward is the day that can be claimed now, or 0 for none.
// ClaimPrize and the screen rely on both, so call this after anything that changes the store or
// timer.
void DailyRewards::CheckRewards() {
  if (!isInitialized) Initialize();
  const std::string stored = PrefStore::getString(LAST_REWARD_TIME, "");
  lastReward = PrefStore::getInt(LAST_REWARD, 0);
  const int days = static_cast<int>(rewards.size());
  if (lastReward < 0 || lastReward > days) {
    // A chain position with no tile cannot be continued; the chain starts again.
    Log::error("DailyRewards: stored \"" + std::string(LAST_REWARD) + "\" is " +
               std::to_string(lastReward) + ", outside 0.." + std::to_string(days) +
               "; the chain starts again at day 1");
    lastReward = 0;
  }
  // No stored time means no claim was ever made, so day 1 is offered at once, provided there are
  // rewards at all.
  if (stored.empty()) {
    hasLastClaim_ = false;
    availableReward = days > 0 ? 1 : 0;
    return;
  }
  std::optional<DateTime> parsed = DateTime::parse(stored);
  if (!parsed) {
    Log::error("DailyRewards: stored \"" + std::string(LAST_REWARD_TIME) + "\" is \"" + stored +
               "\", not a date and time; treated as no claim yet");
    hasLastClaim_ = false;
    lastReward = 0;
    availableReward = days > 0 ? 1 : 0;
    return;
  }
  lastRewardTime = *parsed;
  hasLastClaim_ = true;
  const TimeSpan diff = timer - lastRewardTime;
  // Both divisions drop the remainder, so days are full 24-hour periods since the claim, not
  // calendar dates. After day 3, a claim 23 hours old gives 0 and nothing is offered, 30 hours
  // gives 1 and offers day 4, and 50 hours gives 2 and starts again at day 1.
  const std::int64_t hours = diff.ticks() / TimeSpan::kTicksPerHour;
  Log::info("Last claim was " + std::to_string(hours) + " hours ago.");
  const std::int64_t daysSince = std::llabs(hours) / 24;
  if (days == 0) {
    availableReward = 0;
  } else if (daysSince == 1) {
    if (lastReward == days) {
      // A finished chain keeps offering its last day until a day is missed.
      availableReward = days;
      // UpdateUI marks days up to lastReward as claimed. Setting it to 0 keeps the last tile from
      // showing as claimed and available at once. Only the field changes; the store keeps the
      // finished chain.
      lastReward = 0;
      return;
    }
    availableReward = lastReward + 1;
    Log::info("Player can claim prize " + std::to_string(availableReward));
  } else if (daysSince == 0) {
    // Less than a full day has passed. lastReward stays as it is, so the claimed tiles remain
    // marked.
    availableReward = 0;
  } else {
    availableReward = 1;
    // The reset is in memory until the next claim writes day 1 to the store.
    lastReward = 0;
    Log::info("Prize reset ");
  }
}

// Has three outcomes: the available day is claimed, a day at or below lastReward is reported as
// already claimed, and anything else is refused with a log line. With lastReward 3 and day 4
// waiting, 4 is paid, 2 was already claimed and 5 is refused. Day 0, which the claim button passes
// when nothing is available, is not a known day and is refused too.
void DailyRewards::ClaimPrize(int day) {
  const bool known = day >= 1 && day <= static_cast<int>(rewards.size());
  if (known && availableReward == day) {
    // The tracker itself pays nothing; the cash is credited by the screen's listener. The event
    // must come before CheckRewards, because the listener still reads availableReward as the day
    // being claimed.
    onClaimPrize.raise(day);
    Log::info("Reward [" + std::to_string(rewards[day - 1]) + "] Claimed!");
    PrefStore::setInt(LAST_REWARD, availableReward);
    // Stores timer, not the wall clock, because CheckRewards measures the age of the claim against
    // timer.
    PrefStore::setString(LAST_REWARD_TIME, timer.toRoundTripString());
    // The cash just paid and the chain move together; both reach storage now.
    PrefStore::save();
  } else if (!known || lastReward < day) {
    Log::info("Cannot Claim this reward! Can only claim reward #" +
              std::to_string(availableReward));
  } else {
    onPrizeAlreadyClaimed.raise(day);
    Log::info("Reward already claimed. Try again tomorrow");
  }
  // Reads the new state back. Right after a claim of day 4 the age is 0 hours, so lastReward
  // becomes 4 and availableReward 0.
  CheckRewards();
}

// Clears the store only. The fields keep their old values until CheckRewards runs, which
// OnResetClick does next.
void DailyRewards::Reset() {
  PrefStore::deleteKey(LAST_REWARD);
  PrefStore::deleteKey(LAST_REWARD_TIME);
}

void DailyRewards::reflect(TypeInfo<DailyRewards>& t) {
  // CheckRewards overwrites availableReward and lastReward, so values set through these two fields
  // last only until it runs.
  t.field("rewards", &DailyRewards::rewards)
      .field("availableReward", &DailyRewards::availableReward)
      .field("lastReward", &DailyRewards::lastReward);
  t.operation("Initialize", &DailyRewards::Initialize)
      .operation("CheckRewards", &DailyRewards::CheckRewards)
      .operation("ClaimPrize", &DailyRewards::ClaimPrize)
      .operation("Reset", &DailyRewards::Reset);
}

// ---- DailyRewardUI ----

void DailyRewardUI::Refresh() {
  // Draws the tile from fields that UpdateUI sets beforehand; it does not ask the tracker anything
  // itself.
  showText(txtDay, "Day " + std::to_string(day));
  // The chain pays cash, so the tile names cash.
  showText(txtReward, "Cash " + std::to_string(rewardedCoins));
  setShown(RotationSprite, isAvailable);
  setShown(AvailableImage, isAvailable);
  setShown(ClaimedImage, isClaimed);
  if (!imgBackground) return;
  // The original colour is taken once, before the first tint. Taken on each refresh, it would pick
  // up claimedColor from a claimed tile, and the tile could never return to its own colour.
  if (!backgroundKnown_) {
    background_ = imgBackground->color;
    backgroundKnown_ = true;
  }
  imgBackground->color = isClaimed ? claimedColor : background_;
}

void DailyRewardUI::reflect(TypeInfo<DailyRewardUI>& t) {
  t.field("txtDay", &DailyRewardUI::txtDay)
      .field("txtReward", &DailyRewardUI::txtReward)
      .field("imgBackground", &DailyRewardUI::imgBackground)
      .field("day", &DailyRewardUI::day)
      .field("rewardText", &DailyRewardUI::rewardText)
      .field("rewardedCoins", &DailyRewardUI::rewardedCoins)
      .field("rewardedc1_bomb", &DailyRewardUI::rewardedc1_bomb)
      .field("rewardedc4_bomb", &DailyRewardUI::rewardedc4_bomb)
      .field("isClaimed", &DailyRewardUI::isClaimed)
      .field("isAvailable", &DailyRewardUI::isAvailable)
      .field("RotationSprite", &DailyRewardUI::RotationSprite)
      .field("AvailableImage", &DailyRewardUI::AvailableImage)
      .field("ClaimedImage", &DailyRewardUI::ClaimedImage)
      .field("availableColor", &DailyRewardUI::availableColor)
      .field("claimedColor", &DailyRewardUI::claimedColor);
  t.operation("Refresh", &DailyRewardUI::Refresh);
}

// ---- DailyRewardsInterface ----

void DailyRewardsInterface::awake() {
  // Hidden first; UpdateUI, called from start, opens the panel again if a day can be claimed.
  setShown(dailyRewardPanal, false);
}

void DailyRewardsInterface::start() {
  DailyRewards& tracker = DailyRewards::instance();
  tracker_ = &tracker;
  // The state must be fresh before UpdateUI below copies it to the tiles.
  tracker.CheckRewards();
  // The screen may go before the tracker does; a stale handle reads as none.
  Ref<DailyRewardsInterface> self(this);
  // The returned handle is kept so that onDestroy can remove this listener again.
  claimListener_ = tracker.onClaimPrize.add([self](int day) {
    if (self) self->OnClaimPrize(day);
  });
  claimedListener_ = tracker.onPrizeAlreadyClaimed.add([self](int day) {
    if (self) self->OnPrizeAlreadyClaimed(day);
  });
  UpdateUI();
  UpdateUserInHandAsset();
}

void DailyRewardsInterface::onDestroy() {
  if (!tracker_) return;
  // The tracker can outlive this screen across scene loads, so listeners left behind would pile up
  // with each visit.
  tracker_->onClaimPrize.remove(claimListener_);
  tracker_->onPrizeAlreadyClaimed.remove(claimedListener_);
}

void DailyRewardsInterface::update() {
  // Without a claim time there is nothing to count down to.
  if (tracker_ && isShown(txtTimeDue) && tracker_->hasLastClaim()) {
    // Time left until 24 hours after the claim. Claimed at 10:00 with timer at 15:30 the same day,
    // the difference is -5:30, and adding 24:00 leaves 18:30:00.
    const TimeSpan remaining =
        (tracker_->lastRewardTime - tracker_->timer) + TimeSpan::fromTicks(TimeSpan::kTicksPerDay);
    // At zero a full day has passed, so CheckRewards can offer the next day. UpdateUI then swaps
    // the countdown for the claim button, and the isShown test above ends the countdown.
    if (remaining <= TimeSpan()) {
      tracker_->CheckRewards();
      UpdateUI();
      return;
    }
    showText(txtTimeDue, "Return in " + hoursMinutesSeconds(remaining) + " to claim your reward");
  }
  // Refreshed every frame so that cash changed by other code shows up without a call to this
  // screen.
  UpdateUserInHandAsset();
  // Logged when it changes rather than every frame, which would bury every other line.
  const std::int32_t coins = PrefStore::getInt(kCoinsKey, 0);
  if (!coinsLogged_ || coins != loggedCoins_) {
    Log::info("Coins " + std::to_string(coins));
    loggedCoins_ = coins;
    coinsLogged_ = true;
  }
}

void DailyRewardsInterface::OnClaimClick() {
  if (AudioManager::instance)
    AudioManager::instance->PlaySound(GlobalStringsContainer::ClaimButtonSound);
  // With nothing to claim this passes 0, which ClaimPrize refuses. UpdateUI follows because the
  // claim has changed which tiles are claimed and available.
  if (tracker_) tracker_->ClaimPrize(tracker_->availableReward);
  UpdateUI();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
  setShown(panelReward, true);
  const int available = tracker_ ? tracker_->availableReward : 0;
  Log::info("@@@@@ " + std::to_string(available));
  if (tracker_ && available >= 1 && available <= 7 && day >= 1 &&
      day <= static_cast<int>(tracker_->rewards.size())) {
    // Days count from 1 and the list from 0, so day 1 pays rewards[0].
    const std::int32_t cash = tracker_->rewards[day - 1];
    showText(txtReward, "You got " + std::to_string(cash) + " cash!");
    Solaris::credit(cash);
  }
  UpdateUserInHandAsset();
}

void DailyRewardsInterface::OnPrizeAlreadyClaimed(int) {}

void DailyRewardsInterface::OnCloseRewardsClick() {
  setShown(panelReward, false);
}

void DailyRewardsInterface::showRewardMenu() {
  setShown(dailyRewardPanal, true);
}

void DailyRewardsInterface::hideRewardMenu() {
  setShown(dailyRewardPanal, false);
}

// Copies the tracker's state to the tiles, one tile for each reward. It is needed after each
// CheckRewards, since the tiles keep copies and do not follow the tracker.
void DailyRewardsInterface::UpdateUI() {
  if (!tracker_) return;
  DailyRewards& tracker = *tracker_;
  bool available = false;
  for (int i = 0; i < static_cast<int>(tracker.rewards.size()); ++i) {
    // No tile results if the list is too short, the entry is empty or the object lacks the
    // component. That day is logged and skipped, and the rest are still drawn.
    DailyRewardUI* tile = i < static_cast<int>(DailyRewardsButton.size()) && DailyRewardsButton[i]
                              ? DailyRewardsButton[i]->getComponent<DailyRewardUI>()
                              : nullptr;
    if (!tile) {
      Log::error("DailyRewardsInterface on \"" + gameObject().path() +
                 "\": no DailyRewardUI for day " + std::to_string(i + 1) +
                 " in DailyRewardsButton");
      continue;
    }
    Transform& tileTransform = tile->transform();
    // The parent is set only when it differs, so repeated updates do not move tiles that are
    // already in place.
    if (dailyRewardsGroup && tileTransform.parent() != &dailyRewardsGroup->transform())
      tileTransform.setParent(&dailyRewardsGroup->transform(), false);
    tileTransform.setLocalScale(Vector3(1, 1, 0));
    tile->day = i + 1;
    // From day 7 on, the text already on the tile is left alone.
    if (tile->day <= 6)
      tile->rewardText = std::to_string(tile->rewardedCoins) +
                         " Cash,   C1 = " + std::to_string(tile->rewardedc1_bomb) +
                         ",   c4 = " + std::to_string(tile->rewardedc4_bomb);
    // With lastReward 3 and availableReward 4, tiles 1 to 3 are claimed, tile 4 is available and
    // later ones are neither.
    tile->isAvailable = tile->day == tracker.availableReward;
    tile->isClaimed = tile->day <= tracker.lastReward;
    if (tile->isAvailable) {
      // A waiting reward opens the panel without a click. Nothing here closes it; hideRewardMenu
      // does that.
      setShown(dailyRewardPanal, true);
      available = true;
    }
    tile->Refresh();
  }
  // The button and the countdown take turns. Hiding the countdown also stops the work in update,
  // which tests whether it is shown.
  setShown(btnClaim, available);
  setShown(txtTimeDue, !available);
}

void DailyRewardsInterface::UpdateUserInHandAsset() {
  showText(CoinsText, balanceText());
}

// Starts a rewarded video for one of three prizes; any other number is ignored.
void DailyRewardsInterface::ClickEvents(int name) {
  if (name != kSimpleBombVideo && name != kC4BombVideo && name != kCashVideo) return;
  // Set before the video is requested, because the callback does not carry the prize and
  // CompletRewardedVideo reads it from here.
  RewardedVideoClickNo = name;
  // The screen may be gone when the video closes.
  Ref<DailyRewardsInterface> self(this);
  AdService::current().showRewardedAd([self](bool completed, const std::string& network) {
    if (self) self->CompleteMethod(completed, network);
  });
}

void DailyRewardsInterface::CompleteMethod(bool completed, const std::string& advertiser) {
  Log::info("Closed rewarded from: " + advertiser + " -> Completed " +
            (completed ? "True" : "False"));
  // A video closed early pays nothing.
  if (!completed) {
    Log::info("UserDid Not Rewarded ");
    return;
  }
  CompletRewardedVideo();
}

void DailyRewardsInterface::CompletRewardedVideo() {
  // The number is also a registered field, so a value outside the three prizes can arrive here; it
  // pays nothing.
  switch (RewardedVideoClickNo) {
    case kSimpleBombVideo:
      Awardc1BombByWatchingVideoSuccessfully();
      break;
    case kC4BombVideo:
      Awardc4BombByWatchingVideoSuccessfully();
      break;
    case kCashVideo:
      AwardCoinsByWatchingVideoSuccessfully();
      break;
    default:
      break;
  }
}

void DailyRewardsInterface::Awardc1BombByWatchingVideoSuccessfully() {
  // A missing key counts as 0, so the first video leaves 2 in the store.
  PrefStore::setInt(kSimpleBombsKey, wrappingAdd(PrefStore::getInt(kSimpleBombsKey, 0), 2));
  setShown(C1_Dialogue, false);
}

void DailyRewardsInterface::Awardc4BombByWatchingVideoSuccessfully() {
  PrefStore::setInt(kC4BombsKey, wrappingAdd(PrefStore::getInt(kC4BombsKey, 0), 1));
  setShown(C4_Dialogue, false);
}

void DailyRewardsInterface::AwardCoinsByWatchingVideoSuccessfully() {
  Log::info("Solries.playercase " + balanceText());
  Solaris::PLAYER_CASH = wrappingAdd(Solaris::PLAYER_CASH, kVideoCash);
  Log::info("Solries.playercase 2" + balanceText());
  // The balance in memory has just changed, so it is written out too and the two agree.
  PrefStore::setInt(Solaris::kCashKey, Solaris::PLAYER_CASH);
  Log::info("Solries.playercase 3" + balanceText());
  showText(CoinsText, balanceText());
  Log::info("Solries.playercase 4" + balanceText());
  setShown(CoinsDialogue, false);
}

void DailyRewardsInterface::OnResetClick() {
  if (!tracker_) return;
  tracker_->Reset();
  // Cleared by hand because CheckRewards returns early on an empty store and leaves the old time
  // in place. It then offers day 1 again.
  tracker_->lastRewardTime = DateTime();
  tracker_->CheckRewards();
  UpdateUI();
}

void DailyRewardsInterface::OnAdvanceDayClick() {
  if (!tracker_) return;
  // Moves the tracker's clock, not the stored claim. Just after claiming day 2 of a longer chain,
  // one click makes the claim 24 hours old and offers day 3; two clicks make it 48 hours old and
  // restart the chain at day 1.
  tracker_->timer = tracker_->timer + TimeSpan::fromTicks(TimeSpan::kTicksPerDay);
  tracker_->CheckRewards();
  UpdateUI();
}

void DailyRewardsInterface::OnAdvanceHourClick() {
  if (!tracker_) return;
  // Works like the day button in smaller steps: 24 clicks add up to one day.
  tracker_->timer = tracker_->timer + TimeSpan::fromTicks(TimeSpan::kTicksPerHour);
  tracker_->CheckRewards();
  UpdateUI();
}

void DailyRewardsInterface::reflect(TypeInfo<DailyRewardsInterface>& t) {
  using I = DailyRewardsInterface;
  t.field("dailyRewardPanal", &I::dailyRewardPanal)
      .field("dailyRewardPrefab", &I::dailyRewardPrefab)
      .field("panelReward", &I::panelReward)
      .field("txtReward", &I::txtReward)
      .field("btnClaim", &I::btnClaim)
      .field("txtTimeDue", &I::txtTimeDue)
      .field("dailyRewardsGroup", &I::dailyRewardsGroup)
      .field("DailyRewardsButton", &I::DailyRewardsButton)
      .field("CoinsText", &I::CoinsText)
      .field("SimpleBombText", &I::SimpleBombText)
      .field("c4BombText", &I::c4BombText)
      .field("CoinsDialogue", &I::CoinsDialogue)
      .field("C1_Dialogue", &I::C1_Dialogue)
      .field("C4_Dialogue", &I::C4_Dialogue)
      .field("RewardedVideoClickNo", &I::RewardedVideoClickNo);
  t.operation("OnClaimClick", &I::OnClaimClick)
      .operation("OnClaimPrize", &I::OnClaimPrize)
      .operation("OnPrizeAlreadyClaimed", &I::OnPrizeAlreadyClaimed)
      .operation("OnCloseRewardsClick", &I::OnCloseRewardsClick)
      .operation("showRewardMenu", &I::showRewardMenu)
      .operation("hideRewardMenu", &I::hideRewardMenu)
      .operation("UpdateUI", &I::UpdateUI)
      .operation("UpdateUserInHandAsset", &I::UpdateUserInHandAsset)
      .operation("ClickEvents", &I::ClickEvents)
      .operation("CompletRewardedVideo", &I::CompletRewardedVideo)
      .operation("Awardc1BombByWatchingVideoSuccessfully",
                 &I::Awardc1BombByWatchingVideoSuccessfully)
      .operation("Awardc4BombByWatchingVideoSuccessfully",
                 &I::Awardc4BombByWatchingVideoSuccessfully)
      .operation("AwardCoinsByWatchingVideoSuccessfully", &I::AwardCoinsByWatchingVideoSuccessfully)
      .operation("OnResetClick", &I::OnResetClick)
      .operation("OnAdvanceDayClick", &I::OnAdvanceDayClick)
      .operation("OnAdvanceHourClick", &I::OnAdvanceHourClick);
}

// ---- TimedRewards ----

TimedRewards& TimedRewards::instance() {
  return findOrMake(_instance, "TimedRewards");
}

void TimedRewards::awake() {
  if (!registerOnce(*this, _instance)) return;
  // A full interval is the default, kept when there is no stored time or it cannot be read.
  timer = TimeSpan::fromSeconds(maxTime);
  const std::string stored = PrefStore::getString(TIMED_REWARDS_TIME, "");
  if (stored.empty()) return;
  std::optional<DateTime> parsed = DateTime::parse(stored);
  if (!parsed) {
    Log::error("TimedRewards: stored \"" + std::string(TIMED_REWARDS_TIME) + "\" is \"" + stored +
               "\", not a date and time; a full interval starts now");
    return;
  }
  lastRewardTime = *parsed;
  // Time away counts towards the interval. With maxTime 3600 and a stored time 600 seconds ago,
  // this gives -600 + 3600, so 3000 seconds are left. After a longer absence the result is zero or
  // less, and the first update makes the reward ready.
  timer = (lastRewardTime - DateTime::now()) + TimeSpan::fromSeconds(maxTime);
}

void TimedRewards::update() {
  // Stopping here once the reward is ready means onCanClaim is raised once per interval, not every
  // frame.
  if (canClaim) return;
  timer -= TimeSpan::fromSeconds(GameClock::deltaTime());
  if (timer <= TimeSpan()) {
    canClaim = true;
    onCanClaim.raise();
    return;
  }
  // Stores the moment at which the running interval would have begun, so that awake can work out
  // the rest. With maxTime 3600 and 3000 seconds left it writes now minus 600 seconds, which awake
  // turns back into 3000.
  PrefStore::setString(
      TIMED_REWARDS_TIME,
      (DateTime::now() + (timer - TimeSpan::fromSeconds(maxTime))).toRoundTripString());
}

// Starts a new interval from now. It does not look at canClaim; the screen checks that before
// calling.
void TimedRewards::Claim() {
  PrefStore::setString(TIMED_REWARDS_TIME, DateTime::now().toRoundTripString());
  timer = TimeSpan::fromSeconds(maxTime);
  canClaim = false;
}

void TimedRewards::Reset() {
  // Without the key a later awake would start a full interval, but the next update writes a new
  // time again.
  PrefStore::deleteKey(TIMED_REWARDS_TIME);
  canClaim = false;
  timer = TimeSpan::fromSeconds(maxTime);
}

void TimedRewards::reflect(TypeInfo<TimedRewards>& t) {
  t.field("maxTime", &TimedRewards::maxTime).field("canClaim", &TimedRewards::canClaim);
  t.operation("Claim", &TimedRewards::Claim).operation("Reset", &TimedRewards::Reset);
}

// ---- TimedRewardsInterface ----

void TimedRewardsInterface::start() {
  TimedRewards& tracker = TimedRewards::instance();
  tracker_ = &tracker;
  Ref<TimedRewardsInterface> self(this);
  listener_ = tracker.onCanClaim.add([self] {
    // The tracker may outlive the screen, so the handle is tested before the button and text are
    // touched.
    if (!self) return;
    if (self->btnClaim) self->btnClaim->setInteractable(true);
    showText(self->txtTimer, kReadyText);
  });
  showText(txtTimer, "");
  if (btnClaim) btnClaim->setInteractable(tracker.canClaim);
  // The event is not repeated for a reward that became ready before this screen existed, so the
  // current state has to be read as well.
  if (tracker.canClaim) showText(txtTimer, kReadyText);
}

void TimedRewardsInterface::onDestroy() {
  if (tracker_) tracker_->onCanClaim.remove(listener_);
}

void TimedRewardsInterface::update() {
  // Once the reward is ready the text is left alone; otherwise the countdown would overwrite
  // kReadyText.
  if (!tracker_ || tracker_->canClaim) return;
  showText(txtTimer, hoursMinutesSeconds(tracker_->timer));
}

void TimedRewardsInterface::OnClaimClick() {
  // A second click finds canClaim already cleared by Claim and does nothing, so it cannot restart
  // the interval.
  if (!tracker_ || !tracker_->canClaim) return;
  tracker_->Claim();
  showText(txtTimer, "");
  if (btnClaim) btnClaim->setInteractable(false);
  setShown(panelReward, true);
}

void TimedRewardsInterface::reflect(TypeInfo<TimedRewardsInterface>& t) {
  t.field("txtTimer", &TimedRewardsInterface::txtTimer)
      .field("btnClaim", &TimedRewardsInterface::btnClaim)
      .field("panelReward", &TimedRewardsInterface::panelReward);
  t.operation("OnClaimClick", &TimedRewardsInterface::OnClaimClick);
}

void registerDailyRewardTypes() {
  TypeRegistry& registry = TypeRegistry::instance();
  registry.add<DailyRewards>("DailyRewards");
  registry.add<DailyRewardUI>("DailyRewardUI");
  registry.add<DailyRewardsInterface>("DailyRewardsInterface");
  registry.add<TimedRewards>("TimedRewards");
  registry.add<TimedRewardsInterface>("TimedRewardsInterface");
}

}  // namespace curbside
