// The level countdown, the per-level time limits and the player's cash balance.
#pragma once

#include <cstdint>
#include <memory>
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

// The cash balance, read from the store on its first use in the process. Writers set it and
// then store it under "PLAYER_CASH"; the two agree after every write.
class CashBalance {
 public:
  operator std::int32_t() const;
  CashBalance& operator=(std::int32_t value);
  // Takes the stored value again (0 when nothing is stored).
  void reload();

 private:
  mutable std::int32_t value_ = 0;
  mutable bool loaded_ = false;
};

class Solaris : public Behaviour {
 public:
  static constexpr char kCashKey[] = "PLAYER_CASH";
  static inline CashBalance PLAYER_CASH;

  // Adds (or, negative, takes) an amount and stores the result, without flushing. Wraps
  // around rather than overflowing: nothing clamps stored values.
  static void credit(std::int32_t amount);

  // The component only reloads the balance and then removes its object.
  void awake() override;
  static void reflect(TypeInfo<Solaris>& t);
};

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

  static void reflect(TypeInfo<TimeManager>& t);

 private:
  float levelLimit_ = 0;
};

// Shows the stored balance, so it follows every writer.
class myscore : public Behaviour {
 public:
  Ref<Text> totalScoreTEXT;

  void update() override;
  static void reflect(TypeInfo<myscore>& t);
};

}  // namespace curbside
