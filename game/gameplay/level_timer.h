// The level countdown and the per-level time limits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/engine.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class GameManager;
class PrefDatabase;

// The time limit of every level in whole seconds, by zero-based level index.
class solaris : public Asset {
 public:
  static constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;
  std::vector<std::int32_t> levelTimes;

  // {"levelTimes": [90, 120, ...]}, or a level table ({"levels": [...]}, see level_table.h)
  // whose courses carry their limits; null with "<file>: what is wrong" in error otherwise.
  static std::shared_ptr<solaris> fromJson(const nlohmann::json& doc, const std::string& file,
                                           std::string& error);
};

// Scene files name a solaris asset or a level table; both are read from
// content/levels/<name>.json.
void installLevelDataAssets(Engine& engine);

// The level's countdown: takes the level's time limit and calls time's up at zero.
class TimeManager : public Behaviour {
 public:
  static constexpr char kTimesUpText[] = "Time's UP";
  // True at launch; the flow controller and the objective panel switch it.
  static inline bool isTimerPaused = true;
  // Seconds left in this attempt; outlives the scene until the next timer takes its limit.
  static inline float maxTime = 120;

  Ref<solaris> msolaris;
  Ref<GameManager> mGameManager;
  Ref<Text> timeText;
  std::string str;

  void awake() override;
  void update() override;

  // "hh:mm:ss" of the time rounded to the millisecond, hours modulo 24; kept in str.
  std::string timeFormater(float time);
  void updatePlayerCash(int cashEarnd);
  // 3 with more than half the level's limit left, 2 with more than 20 s, otherwise 1.
  int givingStars() const;
  // Seconds of the level's limit used so far in this attempt.
  float elapsedTime() const { return levelLimit_ - maxTime; }

  static void reflect(TypeInfo<TimeManager>& t);

 private:
  float levelLimit_ = 0;
};

// The cash line on screen: shows the stored balance, so it follows every writer.
class myscore : public Behaviour {
 public:
  Ref<Text> totalScoreTEXT;

  void update() override;
  static void reflect(TypeInfo<myscore>& t);

 private:
  // The balance last written out and its line: it changes on a few events only, so the line is
  // built again only when it does.
  std::optional<std::int32_t> shownCash_;
  std::string shownLine_;
  // The database the balance was read from and its change count then.
  const PrefDatabase* readFrom_ = nullptr;
  std::uint64_t readAt_ = 0;
};

}  // namespace curbside
