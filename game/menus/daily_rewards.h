// Daily rewards: the process-wide claim chain, its screen and day tiles, and the interval reward.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/date_time.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/selectable.h"

namespace curbside {

// Listeners that can leave again: add() hands back the id that remove() takes.
template <class... Args>
class Callbacks {
 public:
  int add(std::function<void(Args...)> listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
  }
  void remove(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  // A copy, so a listener may add or remove while it runs.
  void raise(Args... args) const {
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) listener(args...);
  }
  int size() const { return static_cast<int>(listeners_.size()); }

 private:
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int nextId_ = 1;
};

// The tracker of the daily chain: one per process, kept across scene loads. Its clock starts from
// the device clock once and then runs on scaled frame time.
class DailyRewards : public Behaviour {
 public:
  static constexpr char LAST_REWARD_TIME[] = "LastRewardTime";
  static constexpr char LAST_REWARD[] = "LastReward";
  static constexpr char FMT[] = "O";

  std::vector<std::int32_t> rewards;  // cash for day d at d - 1
  DateTime timer;
  DateTime lastRewardTime;
  int availableReward = 0;  // 0: nothing to claim now
  int lastReward = 0;
  Callbacks<int> onClaimPrize, onPrizeAlreadyClaimed;
  float t = 0;
  bool isInitialized = false;

  // The registered tracker, else one found in the loaded scenes, else a new one on its own object.
  static DailyRewards& instance();

  void awake() override;
  void update() override;

  void Initialize();
  void CheckRewards();
  void ClaimPrize(int day);
  void Reset();

  // True once a stored claim time has been read into lastRewardTime.
  bool hasLastClaim() const { return hasLastClaim_; }

  static void reflect(TypeInfo<DailyRewards>& t);

 private:
  static inline Ref<DailyRewards> _instance;
  bool hasLastClaim_ = false;
};

// One day tile of the daily rewards screen.
class DailyRewardUI : public Behaviour {
 public:
  Ref<Text> txtDay, txtReward;
  Ref<Image> imgBackground;
  int day = 0;
  std::string rewardText;
  int rewardedCoins = 0, rewardedc1_bomb = 0, rewardedc4_bomb = 0;  // shown only
  bool isClaimed = false, isAvailable = false;
  Ref<GameObject> RotationSprite, AvailableImage, ClaimedImage;
  Color availableColor = Color::white(), claimedColor = Color::white();

  // Shows the tile's state, hiding the marks of a state it has left (a chain that restarted while
  // the screen stayed open would otherwise still show claimed days).
  void Refresh();

  static void reflect(TypeInfo<DailyRewardUI>& t);

 private:
  bool backgroundKnown_ = false;
  Color background_;
};

// The daily rewards screen: the tiles, the claim button, the countdown, the cash and three
// rewarded videos (7: simple bombs, 8: C4 bombs, 9: cash).
class DailyRewardsInterface : public Behaviour {
 public:
  static constexpr int kSimpleBombVideo = 7, kC4BombVideo = 8, kCashVideo = 9;
  static constexpr std::int32_t kVideoCash = 100;

  Ref<GameObject> dailyRewardPanal, dailyRewardPrefab, panelReward;
  Ref<Text> txtReward;
  Ref<Button> btnClaim;
  Ref<Text> txtTimeDue;
  Ref<GridLayoutGroup> dailyRewardsGroup;
  std::vector<Ref<GameObject>> DailyRewardsButton;  // index 0 is day 1
  Ref<Text> CoinsText, SimpleBombText, c4BombText;
  Ref<GameObject> CoinsDialogue, C1_Dialogue, C4_Dialogue;
  int RewardedVideoClickNo = 0;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void OnClaimClick();
  void OnClaimPrize(int day);
  void OnPrizeAlreadyClaimed(int day);
  void OnCloseRewardsClick();
  void showRewardMenu();
  void hideRewardMenu();
  void UpdateUI();
  void UpdateUserInHandAsset();
  void ClickEvents(int name);
  void CompleteMethod(bool completed, const std::string& advertiser);
  void CompletRewardedVideo();
  void Awardc1BombByWatchingVideoSuccessfully();
  void Awardc4BombByWatchingVideoSuccessfully();
  void AwardCoinsByWatchingVideoSuccessfully();
  void OnResetClick();
  void OnAdvanceDayClick();
  void OnAdvanceHourClick();

  static void reflect(TypeInfo<DailyRewardsInterface>& t);

 private:
  Ref<DailyRewards> tracker_;
  int claimListener_ = 0, claimedListener_ = 0;
  std::int32_t loggedCoins_ = 0;
  bool coinsLogged_ = false;
};

// A reward offered once per interval of maxTime seconds; one per process, kept across loads.
class TimedRewards : public Behaviour {
 public:
  static constexpr char TIMED_REWARDS_TIME[] = "TimedRewardsTime";
  static constexpr char FMT[] = "O";

  DateTime lastRewardTime;
  TimeSpan timer;  // left until the reward is due
  float maxTime = 3600;
  Callbacks<> onCanClaim;
  bool canClaim = false;

  static TimedRewards& instance();

  void awake() override;
  void update() override;

  void Claim();
  void Reset();

  static void reflect(TypeInfo<TimedRewards>& t);

 private:
  static inline Ref<TimedRewards> _instance;
};

// The interval reward's screen: the time left, then a claim button once it is due.
class TimedRewardsInterface : public Behaviour {
 public:
  static constexpr char kReadyText[] = "You prize is ready to be claimed!";

  Ref<Text> txtTimer;
  Ref<Button> btnClaim;
  Ref<GameObject> panelReward;

  void start() override;
  void update() override;
  void onDestroy() override;

  void OnClaimClick();

  static void reflect(TypeInfo<TimedRewardsInterface>& t);

 private:
  Ref<TimedRewards> tracker_;
  int listener_ = 0;
};

// "hh:mm:ss" of a span: its whole hours, then its minutes and seconds components.
std::string hoursMinutesSeconds(TimeSpan span);

void registerDailyRewardTypes();

}  // namespace curbside
